// The arithmetic of the boot-ROM path, with the worked values it is documented with.
#include <gtest/gtest.h>

#include <vector>

#include "kelpie_api.h"
#include "lib/boot_protocol.h"
#include "lib/part_catalogue.h"
#include "lib/rom_steps.h"

namespace {

using namespace kelpie;

// Every frame in this file is built against the clock list of catalogue row 0.
const uint32_t* kClocks = kPartCatalogue[0].clockList;

// The vector is sized to 8 before the builder writes through its raw pointer. Value-initialisation
// zeroes all 8 bytes, so a byte the builder leaves alone compares as 0.
std::vector<uint8_t> Frame(uint32_t clockHz, uint32_t divider, uint32_t mode, uint32_t baud) {
    std::vector<uint8_t> f(8);
    BuildBaudSwitchFrame(clockHz, divider, kClocks, mode, baud, f.data());
    return f;
}

// Each case builds a whole 8-byte frame from clock, divider, mode and rate, and compares it byte
// for byte. Paired cases differ in one input only, so the bytes that change show what that input
// reaches. For example, 24000000 and 23999999 Hz differ only in the third byte, and a divider of 2
// changes only that same byte.
TEST(BaudSwitchFrame, WorkedExampleAndEdges) {
    struct Case {
        const char* what;
        uint32_t clock, divider, mode, baud;
        std::vector<uint8_t> frame;
    };
    const Case cases[] = {
        {"22.1184 MHz at 115200", 22118400, 1, 0, 115200, {0x5A, 0x00, 0x81, 0x00, 0xFA, 0xFF, 0x00, 0x69}},
        {"a threshold selects its own range", 24000000, 1, 0, 115200, {0x5A, 0x00, 0x80, 0x00, 0xF9, 0xFF, 0x00, 0x69}},
        {"just below it, the next", 23999999, 1, 0, 115200, {0x5A, 0x00, 0x81, 0x00, 0xF9, 0xFF, 0x00, 0x69}},
        {"the divider halves the clock for the range only", 22118400, 2, 0, 115200,
         {0x5A, 0x00, 0x83, 0x00, 0xFA, 0xFF, 0x00, 0x69}},
        {"below 1 MHz", 921600, 1, 0, 9600, {0x5A, 0x00, 0x87, 0x00, 0xFD, 0xFF, 0x00, 0x69}},
        {"mode 1", 22118400, 1, 1, 115200, {0x5A, 0x00, 0x81, 0x01, 0xF4, 0x00, 0x00, 0x69}},
        {"mode 1 with a quotient of 256 or more takes the other rule", 22118400, 1, 1, 4800,
         {0x5A, 0x00, 0x81, 0x0F, 0xE8, 0x00, 0x00, 0x69}},
        {"a divisor whose low byte is 0", 24576000, 1, 1, 500, {0x5A, 0x00, 0x80, 0x0F, 0x00, 0x01, 0x00, 0x69}},
        {"other modes", 22118400, 1, 3, 9600, {0x5A, 0x00, 0x81, 0x0F, 0xF4, 0x00, 0x00, 0x69}},
        {"extended form", 22118400, 1, 0x80, 115200, {0x5A, 0x00, 0x80, 0x80, 0xFA, 0xFF, 0x15, 0x69}},
    };
    // The whole vector is compared at once, and the case label is printed on failure.
    for (const Case& c : cases) EXPECT_EQ(Frame(c.clock, c.divider, c.mode, c.baud), c.frame) << c.what;
}

// The same 12 MHz clock gives different answers per link kind, because each kind searches its own
// list of rates. These values match what the identity tests expect from a rate-0 update.
TEST(RateSearch, HighestRateWithinTwoPercent) {
    EXPECT_EQ(SearchMaxBaud(12000000, 0, LinkCom), 14400u) << "the documented 12 MHz walk";
    EXPECT_EQ(SearchMaxBaud(12000000, 0, LinkVB40), 9600u) << "the adapters' list has no 14400";
    EXPECT_EQ(SearchMaxBaud(22118400, 0, LinkCom), 115200u);
    EXPECT_EQ(SearchMaxBaud(22118400, 0, LinkVB60), 115200u);
    // 102400 is on the VB60 list only, so a serial port falls back to 57600 for the same clock.
    EXPECT_EQ(SearchMaxBaud(16384000, 0, LinkVB60), 102400u) << "an adapter-only rate";
    EXPECT_EQ(SearchMaxBaud(16384000, 0, LinkCom), 57600u);
    // A zero result is what callers must treat as "no programming rate", so zero and very low
    // clocks both have to yield exactly 0.
    EXPECT_EQ(SearchMaxBaud(0, 0, LinkCom), 0u) << "no rate fits: nothing may be programmed";
    EXPECT_EQ(SearchMaxBaud(12000, 0, LinkCom), 0u);
}

TEST(ClockMeasurement, SinglePrecisionFactor) {
    // m x 1.0017 (as a float) x 3 x rate x 0.25, truncated.
    EXPECT_EQ(ClockFromMeasurement(0x012C, 9600), 2163672u);
    // A zero measurement gives 0 whatever the rate, so no special case is needed for it.
    EXPECT_EQ(ClockFromMeasurement(0, 115200), 0u);
    // 65535 × 3 × 115200 × 0.25 = 5662224000. Times the float factor this is 5671850028, which
    // passes 2^32, so 5671850028 − 4294967296 = 1376882732 is what remains.
    EXPECT_EQ(ClockFromMeasurement(0xFFFF, 115200), 1376882732u) << "the low 32 bits of 5671850028";
}

// Without ModeEraseByFileSize the count depends on the part alone: part 2 with size 0 and part 3
// with size 5000 both get fixed counts. With the flag, the count follows the size, and one byte
// past 2048 costs a whole extra page.
TEST(Erase, PageCounts) {
    struct Case {
        int32_t part;
        uint8_t flags;
        int32_t size;
        uint32_t pages;
    };
    const Case cases[] = {
        {0, 0, 1, 30},    {1, 0, 1, 124},      {2, 0, 0, 70},        {3, 0, 5000, 252}, {4, 0, 1, 130},
        {5, 0, 1, 60},    {0, ModeEraseByFileSize, 1, 1}, {0, ModeEraseByFileSize, 2048, 2},
        {0, ModeEraseByFileSize, 2049, 3}, {1, ModeEraseByFileSize, 0, 0},
    };
    for (const Case& c : cases) {
        // The request is value-initialised, so every field other than the three set here is zero.
        JobRequest job{};
        job.partIndex = c.part;
        job.modeFlags = c.flags;
        job.bufferSize = c.size;
        EXPECT_EQ(ErasePageCount(&job), c.pages) << "part " << c.part << " size " << c.size;
    }
}

}  // namespace
