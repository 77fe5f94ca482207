// Texts of the hex view: rows, addresses, the copied text and the BinaryData block.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "app/hexview/hex_selection.h"
#include "app/hexview/hex_text.h"

using namespace hexview;

namespace {

// Counts up from 0 and wraps after 0xFF because the values are uint8_t; with n = 256 the byte at
// offset i is i, so the expected hex texts below can be read straight off the offsets.
std::vector<uint8_t> Counting(size_t n) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), uint8_t(0));
    return v;
}

}  // namespace

TEST(RowText, HexAndCharacters) {
    // 0x00, 0x1F, 0x7F, 0x80 and 0xFF become '.', while 0x20 and 0x7E stay as they are: only 0x20
    // to 0x7E print as themselves.
    const std::vector<uint8_t> bytes = {0x00, 0x41, 0x7F, 0x80, 0x1F, 0x20, 0x7E, 0xFF};
    std::string hex, chars;
    AppendRowHex(hex, bytes);
    AppendRowChars(chars, bytes);
    EXPECT_EQ(hex, "00 41 7F 80 1F 20 7E FF");
    EXPECT_EQ(chars, ".A... ~.");
    std::string full;
    const auto sixteen = Counting(16);
    AppendRowHex(full, sixteen);
    // Two digits per byte, one space between and none after: 16 × 2 + 15 = 47 characters.
    EXPECT_EQ(full.size(), 47u);
}

TEST(RowText, Addresses) {
    // The second argument is a minimum digit count, filled with leading zeros, and the digits are
    // upper-case.
    EXPECT_EQ(AddressText(0x10, 6), "000010");
    EXPECT_EQ(AddressText(0xABCDEF12, 8), "ABCDEF12");
    EXPECT_EQ(AddressText(0x1234, 2), "1234");  // never cut
    EXPECT_EQ(AddressText(0, 40).size(), 31u);  // at most 31 characters
}

struct CopyCase {
    const char* what;
    // Both ends are inclusive: 0 to 2 copies three bytes, and 7 to 7 copies one.
    uint32_t selStart, selEnd;
    const char* text;
};

class CopyText : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyText, Layout) {
    const auto& c = GetParam();
    const auto data = Counting(256);
    // Every copied line ends in a newline, the last one too; a padded first line gets three spaces
    // per skipped column, so offset 5 starts after 15 spaces.
    EXPECT_EQ(SelectionHexText(data.data(), c.selStart, c.selEnd, 16), c.text) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CopyText,
    ::testing::Values(
        CopyCase{"three bytes", 0, 2, "00 01 02\n"},
        CopyCase{"one byte", 7, 7, "07\n"},
        // More than a row after the first byte: the first line keeps its column.
        CopyCase{"offset 5 to 40", 5, 40,
                 "               05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
                 "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F\n"
                 "20 21 22 23 24 25 26 27 28\n"},
        // A span of exactly a row: the first line starts at column 0 with 16 bytes.
        CopyCase{"17 bytes from 5", 5, 21,
                 "05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14\n"
                 "15\n"},
        CopyCase{"a whole row", 16, 31, "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F\n"}));

// The block is a four-byte little-endian count, 3 as 3 0 0 0, then the bytes; bytes of 0x80 and
// above come back unchanged through BinaryDataPayload.
TEST(BinaryData, PacksCountAndBytesHighBytesIncluded) {
    const std::vector<uint8_t> bytes = {0x00, 0x01, 0x02};
    EXPECT_EQ(PackBinaryData(bytes), (std::vector<uint8_t>{3, 0, 0, 0, 0x00, 0x01, 0x02}));
    const std::vector<uint8_t> high = {0x80, 0x00, 0xFF, 0xC3};
    const auto block = PackBinaryData(high);
    const auto payload = BinaryDataPayload(block);
    EXPECT_EQ(std::vector<uint8_t>(payload.begin(), payload.end()), high);
}

struct PayloadCase {
    const char* what;
    std::vector<uint8_t> block;
    std::vector<uint8_t> payload;
};

class BinaryDataPayloadTable : public ::testing::TestWithParam<PayloadCase> {};

// The payload is the smaller of the count and the bytes after it: count 9 with two bytes left
// yields those two, a block under four bytes yields nothing, and zero bytes are data, not an end
// mark.
TEST_P(BinaryDataPayloadTable, TrustsOnlyWhatIsThere) {
    const auto& c = GetParam();
    const auto p = BinaryDataPayload(c.block);
    EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.end()), c.payload) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BinaryDataPayloadTable,
    ::testing::Values(PayloadCase{"count 0", {0, 0, 0, 0, 1, 2}, {}},
                      PayloadCase{"count beyond the block", {9, 0, 0, 0, 1, 2}, {1, 2}},
                      PayloadCase{"huge count", {0xFF, 0xFF, 0xFF, 0xFF, 7}, {7}},
                      PayloadCase{"count below the block", {1, 0, 0, 0, 1, 2}, {1}},
                      PayloadCase{"too short for a count", {1, 0}, {}},
                      PayloadCase{"zero bytes inside", {3, 0, 0, 0, 0, 0, 9}, {0, 0, 9}}));

struct SpanCase {
    const char* what;
    uint32_t rowFirst, rowCount, selStart, selEnd;
    std::optional<CharSpan> span;
};

class SelectedChars : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SelectedChars, InRow) {
    const auto& c = GetParam();
    EXPECT_EQ(SelectedCharsInRow(c.rowFirst, c.rowCount, c.selStart, c.selEnd), c.span) << c.what;
}

// Byte k of the row starts at column 3k and the span ends 2 past the last selected byte's column,
// clamped to the row: 2 to 4 gives 6 to 14; 17 to 100 in a 4-byte row at 16 gives bytes 1 to 3, so
// 3 to 11.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectedChars,
    ::testing::Values(SpanCase{"none", 0, 16, kNone, kNone, std::nullopt},
                      SpanCase{"inside", 0, 16, 2, 4, CharSpan{6, 14}},
                      SpanCase{"one byte", 16, 16, 16, 16, CharSpan{0, 2}},
                      SpanCase{"started before the row", 16, 16, 3, 18, CharSpan{0, 8}},
                      SpanCase{"goes on past the row", 16, 16, 30, 40, CharSpan{42, 47}},
                      SpanCase{"covers the row", 16, 16, 0, 100, CharSpan{0, 47}},
                      SpanCase{"short last row", 16, 4, 17, 100, CharSpan{3, 11}},
                      SpanCase{"after the row", 0, 16, 16, 20, std::nullopt}));

TEST(Selection, ExtendsFromTheAnchorEitherWay) {
    // ExtendTo orders the anchor and the new end into selStart ≤ selEnd on either side, keeps the
    // new end as selActive, and leaves the anchor at 10 across both calls.
    HexSelection s;
    EXPECT_FALSE(s.Has());
    s.selAnchor = 10;
    s.ExtendTo(4);
    EXPECT_EQ(s.selStart, 4u);
    EXPECT_EQ(s.selEnd, 10u);
    s.ExtendTo(12);
    EXPECT_EQ(s.selStart, 10u);
    EXPECT_EQ(s.selEnd, 12u);
    EXPECT_EQ(s.selActive, 12u);
    s.Clear();
    EXPECT_FALSE(s.Has());
    EXPECT_EQ(s.selAnchor, kNone);
}
