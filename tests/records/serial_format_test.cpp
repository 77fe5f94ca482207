// Serial numbers as bytes in the image, and the command line's words for them.
#include <gtest/gtest.h>

#include "records/serial_format.h"

namespace {

using records::SerialFormat;

// Turns a string into its bytes, so that the expected image of a text format can be written as the
// digits it should hold.
std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

// Each format word must parse and give itself back as its name. Its width must equal the length of
// the expected bytes, and its largest number must be what that width holds. For ascii:N that is N
// nines and for hex:N it is N F digits. Text formats pad on the left with zeros, so 4711 in
// ascii:8 becomes eight digits.
TEST(SerialFormat, Encodings) {
    struct Case {
        const char* format;
        uint64_t number;
        std::vector<uint8_t> bytes;
        uint64_t largest;
    };
    const std::vector<Case> cases = {
        {"u32le", 0x12345678, {0x78, 0x56, 0x34, 0x12}, 0xFFFFFFFF},
        {"u32be", 0x12345678, {0x12, 0x34, 0x56, 0x78}, 0xFFFFFFFF},
        {"ascii:8", 4711, Text("00004711"), 99999999},
        {"ascii:1", 7, Text("7"), 9},
        {"hex:6", 0xBEEF, Text("00BEEF"), 0xFFFFFF},
        {"ascii:18", 999999999999999999ull, Text("999999999999999999"), 999999999999999999ull},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto format = records::ParseSerialFormat(c.format, error);
        ASSERT_TRUE(format) << c.format << ": " << error;
        EXPECT_EQ(format->Name(), c.format);
        EXPECT_EQ(format->Width(), c.bytes.size()) << c.format;
        EXPECT_EQ(format->Largest(), c.largest) << c.format;
        EXPECT_EQ(records::EncodeSerial(*format, c.number), c.bytes) << c.format;
    }
}

// Refused words: empty, a missing, zero or signed width, ascii:19, hex:16, non-hex digits and a
// wrong letter case. Every error must name the option, so the user sees which word to change.
TEST(SerialFormat, WrongWordsAreRefusedWithTheReason) {
    for (const char* wrong : {"", "u16le", "ascii", "ascii:", "ascii:0", "ascii:19", "hex:16", "hex:x", "ASCII:4", "ascii:-1"}) {
        std::string error;
        EXPECT_FALSE(records::ParseSerialFormat(wrong, error)) << wrong;
        EXPECT_NE(error.find("--serial-format"), std::string::npos) << wrong;
    }
    struct Start {
        const char* text;
        bool ok;
        uint64_t start, step;
    };
    // A start is START or START:STEP, in decimal or with 0x, and the step is 1 when left out. A
    // zero step, a sign, an empty step, letters and a number beyond 64 bits are refused.
    for (const Start& s : std::vector<Start>{{"1000", true, 1000, 1},
                                             {"0x100:0x10", true, 256, 16},
                                             {"5:2", true, 5, 2},
                                             {"5:0", false, 0, 0},
                                             {"-5", false, 0, 0},
                                             {"5:", false, 0, 0},
                                             {"abc", false, 0, 0},
                                             {"99999999999999999999", false, 0, 0}}) {
        uint64_t start = 0, step = 0;
        std::string error;
        EXPECT_EQ(records::ParseSerialStart(s.text, start, step, error), s.ok) << s.text;
        // Start and step are compared only after a successful parse; on failure only the result
        // counts.
        if (s.ok) {
            EXPECT_EQ(start, s.start) << s.text;
            EXPECT_EQ(step, s.step) << s.text;
        }
    }
}

}  // namespace
