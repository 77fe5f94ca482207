// The chip's own arithmetic: its clock measurement at sync and the rate its
// baud unit ends up on for a switch frame.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/sim/baud_unit.h"
#include "tools/sim/boot_rom.h"

namespace {

// One row of the measurement table: the clock, the rate the host syncs at, and the expected count.
// For 22118400 Hz at 115200, 22118400 / (1.0017 * 3 * 115200 / 4) = 22118400 / 86546.88 ≈ 255.57,
// which rounds to 0x0100.
struct MeasurementCase {
    uint32_t clockHz;
    double rate;
    uint16_t m;
};

class Measurement : public ::testing::TestWithParam<MeasurementCase> {};

TEST_P(Measurement, IsTheNearestCount) {
    EXPECT_EQ(sim::ClockMeasurement(GetParam().clockHz, GetParam().rate), GetParam().m);
}

// Worked out by hand: m = clock / (1.0017 * 3 * rate / 4), rounded.
INSTANTIATE_TEST_SUITE_P(Clocks, Measurement,
                         ::testing::Values(MeasurementCase{22118400, 115200, 0x0100},
                                           MeasurementCase{22118400, 9600, 3067},
                                           MeasurementCase{12000000, 9600, 1664},
                                           MeasurementCase{24000000, 19200, 1664},
                                           MeasurementCase{8000000, 57600, 185},
                                           MeasurementCase{4000000, 115200, 46},
                                           MeasurementCase{48000000, 1200, 53243}));

// Checks each clock and rate pair by its rounding rather than by a table: count times the hertz
// per count must land within half a count of the real clock. Pairs whose exact count exceeds 65535
// are skipped.
TEST(Measurement, PutsTheHostsClockWithinHalfACountOfTheTruth) {
    for (uint32_t clock : {1000000u, 3686400u, 7372800u, 11059200u, 16000000u, 22118400u, 33000000u, 48000000u}) {
        for (double rate : {1200.0, 4800.0, 9600.0, 19200.0, 38400.0, 57600.0, 115200.0}) {
            // Going through float makes perCount use the single-precision value of 1.0017, not the
            // exact decimal.
            const double perCount = double(1.0017f) * 3 * rate * 0.25;
            const uint16_t m = sim::ClockMeasurement(clock, rate);
            if (clock / perCount > 65535) continue;
            EXPECT_LE(std::fabs(m * perCount - clock), perCount / 2 + 1e-6) << clock << " at " << rate;
        }
    }
}

// Each clock gets the index of the first floor it reaches, counting down. Exactly 24000000 is 0
// and 23999999 is 1; exactly 12000000 is 2 and 11999999 is 3. Anything under 1000000, zero
// included, is 7.
TEST(ClockRange, FirstFloorTheClockReaches) {
    struct Case {
        uint32_t base;
        uint8_t index;
    };
    for (const Case c : {Case{48000000, 0}, Case{24000000, 0}, Case{23999999, 1}, Case{20000000, 1},
                         Case{12000000, 2}, Case{11999999, 3}, Case{6000000, 3}, Case{3000000, 4},
                         Case{2000000, 5}, Case{1000000, 6}, Case{999999, 7}, Case{0, 7}})
        EXPECT_EQ(sim::ClockRangeIndex(c.base), c.index) << c.base;
}

// In the accepted rows the rate is clock / 32 / (65536 - reload), where the reload is params[2]
// low and params[3] high. So 0xFFFA is 6 counts and 22118400 / 32 / 6 = 115200, while 0x0000
// counts all 65536.
struct SwitchCase {
    const char* name;
    uint32_t clockHz;
    uint8_t status;
    std::array<uint8_t, 5> params;
    bool accepted;
    double rate;
};

class BaudSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(BaudSwitch, Decodes) {
    const SwitchCase& c = GetParam();
    const sim::BaudSwitchResult r = sim::DecodeBaudSwitch(c.params, c.clockHz, c.status);
    EXPECT_EQ(r.accepted, c.accepted) << r.why;
    if (c.accepted) {
        EXPECT_NEAR(r.rate, c.rate, 0.01);
    }
}

// The first byte matches 0x80 plus ClockRangeIndex of the clock, so 22118400 Hz takes 0x81 and
// refuses 0x80. With status 0x00, 12 MHz needs 0x83, the index of half that clock. A second byte
// of 0x80 brings in the fifth byte, where 21 passes and 22 fails.
INSTANTIATE_TEST_SUITE_P(
    Frames, BaudSwitch,
    ::testing::Values(
        SwitchCase{"Worked115200", 22118400, 0x01, {0x81, 0x00, 0xFA, 0xFF, 0x00}, true, 115200},
        SwitchCase{"Slow9600", 22118400, 0x01, {0x81, 0x00, 0xB8, 0xFF, 0x00}, true, 9600},  // d = 72
        SwitchCase{"RoundedDivisor", 12000000, 0x01, {0x82, 0x00, 0xE6, 0xFF, 0x00}, true, 12000000.0 / 32 / 26},
        SwitchCase{"HalvedClockRange", 12000000, 0x00, {0x83, 0x00, 0xE6, 0xFF, 0x00}, true, 12000000.0 / 32 / 26},
        SwitchCase{"FullCount", 22118400, 0x01, {0x81, 0x00, 0x00, 0x00, 0x00}, true, 22118400.0 / 32 / 65536},
        SwitchCase{"Extended", 22118400, 0x01, {0x80, 0x80, 0xFA, 0xFF, 21}, true, 115200},
        SwitchCase{"WrongRange", 22118400, 0x01, {0x80, 0x00, 0xFA, 0xFF, 0x00}, false, 0},
        SwitchCase{"RangeOfUndividedClock", 12000000, 0x00, {0x82, 0x00, 0xE6, 0xFF, 0x00}, false, 0},
        SwitchCase{"ExtendedWrongMHz", 22118400, 0x01, {0x80, 0x80, 0xFA, 0xFF, 22}, false, 0},
        SwitchCase{"OtherDivisorMode", 22118400, 0x01, {0x81, 0x01, 0xFA, 0x00, 0x00}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
