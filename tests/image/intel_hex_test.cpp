// The HEX reader on text in memory: spans, fills, stops and refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/image/intel_hex.h"
#include "hex_text.h"

namespace {

using kelpie::HexResult;
using kelpie::kNoSpanLimit;
using kelpie::ParseIntelHex;
using namespace imagetest;

// One row of the table below: the text to parse, the result and image expected, the span limit
// handed to the parser, and the 1-based line a refusal must name, left at 0 where none is named,
// as for Ok and SpanTooLarge.
struct ParseCase {
    const char* what;
    std::string text;
    HexResult result;
    Bytes image;
    uint32_t limit = kNoSpanLimit;
    uint64_t line = 0;  // of a refusal
};

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Index 0 is the colon and 1–2 the count, so index 3 is the high digit of the address; moving it
// by one changes the byte sum by 0x10, which cannot bring it back to 0 modulo 256. The line break,
// if any, stays.
std::string Corrupt(std::string line) {
    line[3] = line[3] == '0' ? '1' : '0';  // an address digit: the sum no longer comes to 0
    return line;
}

// Cuts at the first CR or LF; a line with neither comes back whole, because find_first_of then
// gives npos.
std::string WithoutBreak(const std::string& line) { return line.substr(0, line.find_first_of("\r\n")); }

std::vector<ParseCase> Cases() {
    // Three touching records: a fills 0..2, b 3..4 and c 5, so a + b spans exactly 5 bytes, the
    // figure the limit cases below rely on.
    const std::string a = Data(0x0000, {0x01, 0x02, 0x03});
    const std::string b = Data(0x0003, {0x04, 0x05});
    const std::string c = Data(0x0005, {0x06});
    std::string many;
    for (uint16_t i = 0; i < 128; ++i) many += Data(static_cast<uint16_t>(i * 16), Count(16, static_cast<uint8_t>(i)));
    // Worked examples: a type 02 segment of 1 is base 16, so 0xBB lands 16 bytes after 0xAA with
    // 15 fill bytes between. With bases 0x10000 and then 0, the records sit at 0x10000 and 0xFFFF,
    // so the lowest address 0xFFFF comes first and the image reads {0xBB, 0xAA}. Base 0xFFFF0000 +
    // 0xFFF0 + 16 ends exactly at 2^32 and passes, while 0xFFF8 + 16 goes past it. Records at 0
    // and 0xFFFFFFFF are refused even with no limit given.
    return {
        {"one record", a + kEndOfFile, HexResult::Ok, {1, 2, 3}},
        {"the image begins at the lowest address, here 0x08000000 through a type 04 record",
         LinearBase(0x0800) + Data(0x0000, Count(50)) + Data(0x0032, Count(50, 50)) + kEndOfFile, HexResult::Ok,
         Count(100)},
        {"a gap between records is 0xFF", Data(0x0010, {0xAA}) + Data(0x0014, {0xBB}) + kEndOfFile, HexResult::Ok,
         {0xAA, 0xFF, 0xFF, 0xFF, 0xBB}},
        {"what holds no data after type 01 is not read: bases, a second end, empty data",
         a + kEndOfFile + LinearBase(0x0001) + kEndOfFile + Data(0x0010, {}), HexResult::Ok, {1, 2, 3}},
        {"nothing after type 01 is read, not even garbage", a + kEndOfFile + "\x1A junk \x01\xFF:0Z\n", HexResult::Ok,
         {1, 2, 3}},
        {"types 03 and 05 are skipped",
         a + Record(0x03, 0, {0, 0, 0, 0}) + "\n" + Record(0x05, 0, {0, 0, 0, 0}) + "\n" + b + kEndOfFile,
         HexResult::Ok, {1, 2, 3, 4, 5}},
        {"later records overwrite earlier ones", a + Data(0x0001, {0xEE}) + kEndOfFile, HexResult::Ok, {1, 0xEE, 3}},
        {"a type 04 with a count other than 2 changes nothing",
         a + Record(0x04, 0, {0x00, 0x01, 0x00}) + "\n" + b + kEndOfFile, HexResult::Ok, {1, 2, 3, 4, 5}, 16},
        {"a type 04 with an address field other than 0 changes nothing",
         a + Record(0x04, 0x0001, {0x00, 0x01}) + "\n" + b + kEndOfFile, HexResult::Ok, {1, 2, 3, 4, 5}, 16},
        {"a type 02 base is the segment times 16, and each pass starts from base 0",
         Data(0x0000, {0xAA}) + SegmentBase(0x0001) + Data(0x0000, {0xBB}) + kEndOfFile, HexResult::Ok,
         Concat({{0xAA}, Fill(15), {0xBB}})},
        {"a new base replaces the previous one",
         LinearBase(0x0001) + Data(0x0000, {0xAA}) + LinearBase(0x0000) + Data(0xFFFF, {0xBB}) + kEndOfFile,
         HexResult::Ok, {0xBB, 0xAA}},
        {"lower-case digits", ":0300000001020cee\n:00000001ff", HexResult::Ok, {1, 2, 0x0C}},
        {"CR, LF, mixed breaks, blank lines, no final break",
         "\r\n\n" + a + "\n\r\r\n" + Data(0x0003, {4}) + WithoutBreak(kEndOfFile), HexResult::Ok, {1, 2, 3, 4}},
        {"trailing blanks and tabs, and lines of blanks alone",
         WithoutBreak(a) + " \t\r\n \t \n" + WithoutBreak(b) + "\t\n" + WithoutBreak(kEndOfFile) + "  ", HexResult::Ok,
         {1, 2, 3, 4, 5}},
        {"no data records: an empty image", kEndOfFile, HexResult::Ok, {}},
        {"a data record of count 0 still marks the span", Data(0x0000, {0x11}) + Data(0x0004, {}) + kEndOfFile,
         HexResult::Ok, {0x11, 0xFF, 0xFF, 0xFF}},
        {"the longest record there is (255 data bytes)", Data(0x0000, Count(255)) + kEndOfFile, HexResult::Ok,
         Count(255)},
        {"a span exactly at the limit", a + b + kEndOfFile, HexResult::Ok, {1, 2, 3, 4, 5}, 5},
        {"a record ending at the top of the address space",
         LinearBase(0xFFFF) + Data(0xFFF0, Count(16)) + kEndOfFile, HexResult::Ok, Count(16)},

        // Refusals: the whole file, at the first faulty line.
        {"a bad checksum", a + Corrupt(b) + c + kEndOfFile, HexResult::BadChecksum, {}, kNoSpanLimit, 2},
        {"a bad checksum after 128 good records", many + Corrupt(a) + kEndOfFile, HexResult::BadChecksum, {},
         kNoSpanLimit, 129},
        {"a type above 05", a + Record(0x06, 0, {}) + "\n" + b + kEndOfFile, HexResult::UnknownType, {},
         kNoSpanLimit, 2},
        {"a line without a leading colon", "; built today\n" + a + kEndOfFile, HexResult::NotARecord, {},
         kNoSpanLimit, 1},
        {"a blank before the colon", a + "  " + b + kEndOfFile, HexResult::NotARecord, {}, kNoSpanLimit, 2},
        {"a character that is no hex digit", a + ":02000300x405F2\n" + c + kEndOfFile, HexResult::NotARecord, {},
         kNoSpanLimit, 2},
        {"a blank inside a record", a + ":0200030004 05F2\n" + kEndOfFile, HexResult::NotARecord, {}, kNoSpanLimit,
         2},
        {"data after type 01 would be dropped", a + kEndOfFile + b, HexResult::DataAfterEnd, {}, kNoSpanLimit, 3},
        {"data after type 01 behind garbage", a + kEndOfFile + "junk\n\n" + b, HexResult::DataAfterEnd, {},
         kNoSpanLimit, 5},
        {"empty text", "", HexResult::NoEndOfFile, {}, kNoSpanLimit, 1},
        {"no end-of-file record", a + b, HexResult::NoEndOfFile, {}, kNoSpanLimit, 3},
        {"no end-of-file record and no final break", a + WithoutBreak(b), HexResult::NoEndOfFile, {}, kNoSpanLimit,
         2},
        {"cut in the middle of a byte", a + b.substr(0, 8), HexResult::Truncated, {}, kNoSpanLimit, 2},
        {"cut between bytes", a + b.substr(0, 9), HexResult::Truncated, {}, kNoSpanLimit, 2},
        {"cut after the type, before the data", a + ":02000300\n" + kEndOfFile, HexResult::Truncated, {},
         kNoSpanLimit, 2},
        {"an odd number of digits", a + WithoutBreak(b) + "0\r\n" + c + kEndOfFile, HexResult::Truncated, {},
         kNoSpanLimit, 2},
        {"a count larger than the bytes present", a + ":0500030004050000EF\n" + c + kEndOfFile,
         HexResult::Truncated, {}, kNoSpanLimit, 2},
        {"a line of fewer than five bytes", a + ":0000\n" + b + kEndOfFile, HexResult::Truncated, {},
         kNoSpanLimit, 2},
        {"a colon alone", a + ":\n" + b + kEndOfFile, HexResult::Truncated, {}, kNoSpanLimit, 2},
        {"a count smaller than the bytes present", a + ":010003000405F3\n" + kEndOfFile, HexResult::TooLong, {},
         kNoSpanLimit, 2},
        {"more bytes than any record holds", a + Record(0x00, 0x0003, Count(255)) + "0000\n" + kEndOfFile,
         HexResult::TooLong, {}, kNoSpanLimit, 2},
        {"lone CRs count lines too", WithoutBreak(a) + "\r\r" + Corrupt(b) + kEndOfFile, HexResult::BadChecksum, {},
         kNoSpanLimit, 3},
        {"the first fault is the one named", a + "junk\n" + Corrupt(b) + kEndOfFile, HexResult::NotARecord, {},
         kNoSpanLimit, 2},
        {"a span one byte over the limit", a + b + kEndOfFile, HexResult::SpanTooLarge, {}, 4},
        {"far-apart records are refused before anything is allocated",
         Data(0x0000, {1}) + LinearBase(0xFFFF) + Data(0xFFFF, {2}) + kEndOfFile, HexResult::SpanTooLarge, {}},
        {"a record reaching past 0xFFFFFFFF", LinearBase(0xFFFF) + Data(0xFFF8, Count(16)) + kEndOfFile,
         HexResult::SpanTooLarge, {}},
    };
}

TEST(ParseIntelHex, Cases) {
    for (const ParseCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const Bytes text = ToBytes(c.text);
        Bytes image{0x55};
        // Both outputs start with values the parser must replace: a line of 99 surviving would
        // show the refusal was not fully written, and 0x55 surviving an Ok would show the image
        // was appended to rather than replaced.
        kelpie::HexRefusal refusal{HexResult::Ok, 99};
        EXPECT_EQ(ParseIntelHex(text, c.limit, image, &refusal), c.result);
        EXPECT_EQ(refusal.reason, c.result);
        EXPECT_EQ(refusal.line, c.line);
        EXPECT_EQ(image, c.result == HexResult::Ok ? c.image : Bytes{0x55}) << "a refusal leaves the image alone";
        // In place (built over the text where the records allow it) the same.
        Bytes content = text;
        // The two-argument form parses the vector in place: on Ok it must hold exactly the image,
        // and on any refusal the original text, unchanged.
        EXPECT_EQ(ParseIntelHex(content, c.limit), c.result);
        EXPECT_EQ(content, c.result == HexResult::Ok ? c.image : text);
    }
}

// Each character in each data position: a hex digit gives its value, anything
// else refuses the file at that line. Every position, so both the eight-at-a-time
// and the one-at-a-time decoding are held to the rule.
TEST(ParseIntelHex, EveryCharacterIsAHexDigitOrARefusal) {
    // Only 0–9, A–F and a–f count as digits; every other byte value must refuse the line.
    auto isDigit = [](unsigned c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
    // Only called for digits: OR-ing 0x20 folds upper case to lower, e.g. 'B' (0x42) becomes 'b'
    // (0x62), which gives 0x62 - 'a' + 10 = 11.
    auto value = [](unsigned c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (unsigned c = 0; c < 256; ++c) {
        // A CR or LF here would split the record into two lines and give a different refusal, so
        // these two are left out.
        if (c == '\r' || c == '\n') continue;
        // The ten positions are the digits of the five data bytes in a count-05 record.
        for (std::size_t at = 0; at < 10; ++at) {
            std::string digits(10, '0');
            digits[at] = static_cast<char>(c);
            Bytes expected;
            // The sum starts at 5 for the count byte, since the address 0000 and type 00 add
            // nothing. Ten '0' digits, for example, leave it at 5, and the checksum is then FB.
            unsigned sum = 5;
            if (isDigit(c)) {
                for (std::size_t k = 0; k < 5; ++k) {
                    const auto b = static_cast<uint8_t>(value(uint8_t(digits[2 * k])) * 16 + value(uint8_t(digits[2 * k + 1])));
                    expected.push_back(b);
                    sum += b;
                }
            }
            char checkSum[3];
            // Two's complement of the low byte; the outer mask turns a sum of 0 into 00 instead of
            // 0x100.
            std::snprintf(checkSum, sizeof checkSum, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
            const Bytes text = ToBytes(":05000000" + digits + checkSum + "\n" + kEndOfFile);
            Bytes image;
            kelpie::HexRefusal refusal;
            // For a non-digit the checksum is still computed from the untouched sum of 5, so the
            // only fault in the line is the character itself.
            const HexResult result = ParseIntelHex(text, kNoSpanLimit, image, &refusal);
            if (isDigit(c)) {
                ASSERT_EQ(result, HexResult::Ok) << "character " << c << " at " << at;
                ASSERT_EQ(image, expected) << "character " << c << " at " << at;
            } else {
                ASSERT_EQ(result, HexResult::NotARecord) << "character " << c << " at " << at;
                ASSERT_EQ(refusal.line, 1u);
            }
        }
    }
}

TEST(ParseIntelHex, InPlaceReplacesTheTextWithTheImage) {
    // A single record at 0x0100: the image starts at the lowest address, so it holds just the
    // three data bytes with no fill from 0.
    Bytes content = ToBytes(Data(0x0100, {9, 8, 7}) + kEndOfFile);
    EXPECT_EQ(ParseIntelHex(content), HexResult::Ok);
    EXPECT_EQ(content, (Bytes{9, 8, 7}));
}

TEST(ParseIntelHex, InPlaceKeepsTheTextWhenRefused) {
    // One file is 16 bytes against a limit of 15 (SpanTooLarge), and the other has no end record
    // (NoEndOfFile); both must leave the buffer holding its text.
    for (const auto& [text, result] : {std::pair{ToBytes(Data(0x0000, Count(16)) + kEndOfFile), HexResult::SpanTooLarge},
                                       std::pair{ToBytes(Data(0x0000, Count(4))), HexResult::NoEndOfFile}}) {
        Bytes content = text;
        kelpie::HexRefusal refusal;
        EXPECT_EQ(ParseIntelHex(content, 15, &refusal), result);
        EXPECT_EQ(refusal.reason, result);
        EXPECT_EQ(content, text);
    }
}

TEST(ParseIntelHex, ReadsNothingPastTheTextItIsGiven) {
    // The span given ends before the record's checksum digits, which follow in memory.
    const std::string full = Record(0x00, 0x0000, {1, 2}) + "\n" + kEndOfFile;
    const Bytes text = ToBytes(full);
    Bytes image;
    kelpie::HexRefusal refusal;
    // The span stops two characters short of the record's end, so it lacks the checksum digits.
    // The correct digits do follow in the same vector, so a reader that looked past the span would
    // accept the record instead of returning Truncated.
    EXPECT_EQ(ParseIntelHex(std::span<const uint8_t>(text).first(Record(0x00, 0x0000, {1, 2}).size() - 2),
                            kNoSpanLimit, image, &refusal),
              HexResult::Truncated);
    EXPECT_EQ(refusal.line, 1u);
    EXPECT_TRUE(image.empty());
}

// Where a file's records lie and which of them give the same addresses: what
// a front end that places files by their own addresses needs.
TEST(InspectIntelHex, LowestAddressAndFirstOverlap) {
    // Overlaps are half-open stretches [from, to): a 4-byte record at 0x0008 that lies over an
    // earlier one gives from 0x0008, to 0x000C.
    struct Case {
        const char* what;
        std::string text;
        bool anyData;
        uint64_t lowest;
        kelpie::HexOverlap overlap;  // lines and stretch; firstLine 0 for none
    };
    const Case cases[] = {
        {"records from 0x7000 on, in order", Data(0x7000, Count(16)) + Data(0x7010, Count(16)) + kEndOfFile, true,
         0x7000, {}},
        {"the lowest record last", Data(0x7010, Count(4)) + Data(0x7000, Count(4)) + kEndOfFile, true, 0x7000, {}},
        {"through a linear base", LinearBase(0x0001) + Data(0x0010, {1}) + kEndOfFile, true, 0x10010, {}},
        {"an empty record moves the start as it does for the image",
         Data(0x0004, {}) + Data(0x0010, {1}) + kEndOfFile, true, 0x0004, {}},
        {"no data records", kEndOfFile, false, 0, {}},
        {"a later record over part of an earlier one", Data(0x0000, Count(16)) + Data(0x0008, Count(4)) + kEndOfFile,
         true, 0, {1, 2, 0x0008, 0x000C}},
        {"the overlap found among records out of order",
         Data(0x0020, Count(8)) + Data(0x0000, Count(8)) + Data(0x0004, Count(8)) + kEndOfFile, true, 0,
         {2, 3, 0x0004, 0x0008}},
        {"one address given twice, lines apart",
         Data(0x0100, {1}) + Data(0x0000, {2}) + Data(0x0200, {3}) + Data(0x0100, {4}) + kEndOfFile, true, 0,
         {1, 4, 0x0100, 0x0101}},
        {"touching records do not overlap", Data(0x0010, Count(4)) + Data(0x000C, Count(4)) + kEndOfFile, true,
         0x000C, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes text = ToBytes(c.text);
        kelpie::HexLayout layout;
        ASSERT_EQ(kelpie::InspectIntelHex(text, layout), HexResult::Ok);
        EXPECT_EQ(layout.anyData, c.anyData);
        EXPECT_EQ(layout.lowest, c.lowest);
        EXPECT_EQ(layout.overlap.firstLine, c.overlap.firstLine);
        EXPECT_EQ(layout.overlap.secondLine, c.overlap.secondLine);
        EXPECT_EQ(layout.overlap.from, c.overlap.from);
        EXPECT_EQ(layout.overlap.to, c.overlap.to);
    }
    kelpie::HexLayout layout;
    // The inspection refuses a faulty file just as parsing does, here on the corrupted second
    // record.
    EXPECT_EQ(kelpie::InspectIntelHex(ToBytes(Data(0, {1}) + Corrupt(Data(1, {2})) + kEndOfFile), layout),
              HexResult::BadChecksum);
}

}  // namespace
