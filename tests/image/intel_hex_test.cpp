// The HEX reader on text in memory: spans, fills, stops and refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/image/intel_hex.h"
#include "hex_text.h"

namespace {

using kelpie::HexResult;
using kelpie::kNoSpanLimit;
using kelpie::ParseIntelHex;
using namespace imagetest;

struct ParseCase {
    const char* what;
    std::string text;
    HexResult result;
    Bytes image;
    uint32_t limit = kNoSpanLimit;
};

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Corrupt(std::string line) {
    line[3] = line[3] == '0' ? '1' : '0';  // an address digit: the sum no longer comes to 0
    return line;
}

std::vector<ParseCase> Cases() {
    const std::string a = Data(0x0000, {0x01, 0x02, 0x03});
    const std::string b = Data(0x0003, {0x04, 0x05});
    const std::string c = Data(0x0005, {0x06});
    return {
        {"one record", a + kEndOfFile, HexResult::Ok, {1, 2, 3}},
        {"the image begins at the lowest address, here 0x08000000 through a type 04 record",
         LinearBase(0x0800) + Data(0x0000, Count(50)) + Data(0x0032, Count(50, 50)) + kEndOfFile, HexResult::Ok,
         Count(100)},
        {"a gap between records is 0xFF", Data(0x0010, {0xAA}) + Data(0x0014, {0xBB}) + kEndOfFile, HexResult::Ok,
         {0xAA, 0xFF, 0xFF, 0xFF, 0xBB}},
        {"a bad checksum ends the reading; earlier records stay", a + Corrupt(b) + c + kEndOfFile, HexResult::Ok,
         {1, 2, 3}},
        {"records after type 01 are not read", a + kEndOfFile + b, HexResult::Ok, {1, 2, 3}},
        {"a type above 05 ends the reading", a + Record(0x06, 0, {}) + "\n" + b, HexResult::Ok, {1, 2, 3}},
        {"types 03 and 05 are skipped",
         a + Record(0x03, 0, {0, 0, 0, 0}) + "\n" + Record(0x05, 0, {0, 0, 0, 0}) + "\n" + b, HexResult::Ok,
         {1, 2, 3, 4, 5}},
        {"later records overwrite earlier ones", a + Data(0x0001, {0xEE}) + kEndOfFile, HexResult::Ok, {1, 0xEE, 3}},
        {"a type 04 with a count other than 2 changes nothing",
         a + Record(0x04, 0, {0x00, 0x01, 0x00}) + "\n" + b, HexResult::Ok, {1, 2, 3, 4, 5}, 16},
        {"a type 04 with an address field other than 0 changes nothing",
         a + Record(0x04, 0x0001, {0x00, 0x01}) + "\n" + b, HexResult::Ok, {1, 2, 3, 4, 5}, 16},
        {"a type 02 base is the segment times 16, and each pass starts from base 0",
         Data(0x0000, {0xAA}) + SegmentBase(0x0001) + Data(0x0000, {0xBB}) + kEndOfFile, HexResult::Ok,
         Concat({{0xAA}, Fill(15), {0xBB}})},
        {"a new base replaces the previous one",
         LinearBase(0x0001) + Data(0x0000, {0xAA}) + LinearBase(0x0000) + Data(0xFFFF, {0xBB}) + kEndOfFile,
         HexResult::Ok, {0xBB, 0xAA}},
        {"lower-case digits", ":0300000001020cee\n", HexResult::Ok, {1, 2, 0x0C}},
        {"CR, LF, mixed breaks, blank lines, no final break", "\r\n\n" + a + "\n\r\r\n" + Data(0x0003, {4}).substr(0, 13),
         HexResult::Ok, {1, 2, 3, 4}},
        {"lines without a leading colon are skipped", "; built today\n  " + Corrupt(a) + "\n" + b, HexResult::Ok,
         {4, 5}},
        {"a character that is no hex digit fails the checksum", a + ":02000300x405F2\n" + c, HexResult::Ok,
         {1, 2, 3}},
        {"no data records: an empty image", kEndOfFile, HexResult::Ok, {}},
        {"empty text: an empty image", "", HexResult::Ok, {}},
        {"a data record of count 0 still marks the span", Data(0x0000, {0x11}) + Data(0x0004, {}) + kEndOfFile,
         HexResult::Ok, {0x11, 0xFF, 0xFF, 0xFF}},
        {"the largest record that fits the area (251 data bytes)", Data(0x0000, Count(251)) + kEndOfFile,
         HexResult::Ok, Count(251)},
        {"a line of more than 256 bytes ends the reading", a + Data(0x0003, Count(252)) + c, HexResult::Ok,
         {1, 2, 3}},
        {"an odd number of digits ends the reading", a + b.substr(0, b.size() - 2) + "0\r\n" + c, HexResult::Ok,
         {1, 2, 3}},
        {"a count larger than the bytes present ends the reading",
         a + ":0500030004050000EF\n" + c, HexResult::Ok, {1, 2, 3}},
        {"a count smaller than the bytes present copies only the count", a + ":010003000405F3\n", HexResult::Ok,
         {1, 2, 3, 4}},
        {"a line of fewer than five bytes ends the reading", a + ":0000\n" + b, HexResult::Ok, {1, 2, 3}},
        {"a colon alone ends the reading", a + ":\n" + b, HexResult::Ok, {1, 2, 3}},
        {"a span exactly at the limit", a + b, HexResult::Ok, {1, 2, 3, 4, 5}, 5},
        {"a span one byte over the limit", a + b, HexResult::SpanTooLarge, {}, 4},
        {"far-apart records are refused before anything is allocated",
         Data(0x0000, {1}) + LinearBase(0xFFFF) + Data(0xFFFF, {2}) + kEndOfFile, HexResult::SpanTooLarge, {}},
        {"a record ending at the top of the address space",
         LinearBase(0xFFFF) + Data(0xFFF0, Count(16)) + kEndOfFile, HexResult::Ok, Count(16)},
        {"a record reaching past 0xFFFFFFFF", LinearBase(0xFFFF) + Data(0xFFF8, Count(16)) + kEndOfFile,
         HexResult::SpanTooLarge, {}},
    };
}

TEST(ParseIntelHex, Cases) {
    for (const ParseCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const Bytes text = ToBytes(c.text);
        Bytes image{0x55};
        EXPECT_EQ(ParseIntelHex(text, c.limit, image), c.result);
        if (c.result == HexResult::Ok) {
            EXPECT_EQ(image, c.image);
        }
    }
}

// Any character but CR and LF is a digit: its low four bits, plus 9 when bit 6 is
// set. Every value in every data position, so both the eight-at-a-time and the
// one-at-a-time decoding are held to the rule.
TEST(ParseIntelHex, EveryCharacterFollowsTheDigitRule) {
    auto value = [](unsigned c) { return (c & 0x0F) + ((c & 0x40) ? 9u : 0u); };
    for (unsigned c = 0; c < 256; ++c) {
        if (c == '\r' || c == '\n') continue;
        for (std::size_t at = 0; at < 10; ++at) {
            std::string digits(10, '0');
            digits[at] = static_cast<char>(c);
            Bytes expected;
            unsigned sum = 5;
            for (std::size_t k = 0; k < 5; ++k) {
                const auto b = static_cast<uint8_t>(value(uint8_t(digits[2 * k])) * 16 + value(uint8_t(digits[2 * k + 1])));
                expected.push_back(b);
                sum += b;
            }
            char checkSum[3];
            std::snprintf(checkSum, sizeof checkSum, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
            const Bytes text = ToBytes(":05000000" + digits + checkSum + "\n");
            Bytes image;
            ASSERT_EQ(ParseIntelHex(text, kNoSpanLimit, image), HexResult::Ok);
            ASSERT_EQ(image, expected) << "character " << c << " at " << at;
        }
    }
}

TEST(ParseIntelHex, InPlaceReplacesTheTextWithTheImage) {
    Bytes content = ToBytes(Data(0x0100, {9, 8, 7}) + kEndOfFile);
    EXPECT_EQ(ParseIntelHex(content), HexResult::Ok);
    EXPECT_EQ(content, (Bytes{9, 8, 7}));
}

TEST(ParseIntelHex, InPlaceKeepsTheTextWhenRefused) {
    const Bytes text = ToBytes(Data(0x0000, Count(16)) + kEndOfFile);
    Bytes content = text;
    EXPECT_EQ(ParseIntelHex(content, 15), HexResult::SpanTooLarge);
    EXPECT_EQ(content, text);
}

TEST(ParseIntelHex, ReadsNothingPastTheTextItIsGiven) {
    // The span given ends before the record's checksum digits, which follow in memory.
    const std::string full = Record(0x00, 0x0000, {1, 2});
    const Bytes text = ToBytes(full);
    Bytes image;
    EXPECT_EQ(ParseIntelHex(std::span<const uint8_t>(text).first(full.size() - 2), kNoSpanLimit, image),
              HexResult::Ok);
    EXPECT_TRUE(image.empty());
}

}  // namespace
