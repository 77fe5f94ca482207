// The line without a pseudo-terminal: rate tolerance, garbage and the 8N1 clock.
#include <gtest/gtest.h>

#include "tools/sim/line_model.h"

namespace {

using namespace std::chrono_literals;
using sim::LineModel;
using sim::SimClock;

// One row of the rate table: the sender's rate, the receiver's rate, and whether RatesAgree must
// accept the pair.
struct RateCase {
    double sender, receiver;
    bool agree;
};

class RateTolerance : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateTolerance, ReceiverReadsOnlyCloseRates) {
    EXPECT_EQ(sim::RatesAgree(GetParam().sender, GetParam().receiver), GetParam().agree);
}

// The band shown reaches 2.5 % either way. Against 9600, the rates 9840 and 9360 agree, while 9850
// (about 2.6 % fast) and 9350 do not. A zero on either side is refused, and so are doubled and
// far-off rates.
INSTANTIATE_TEST_SUITE_P(Rates, RateTolerance,
                         ::testing::Values(RateCase{9600, 9600, true}, RateCase{115200, 115200, true},
                                           RateCase{14400, 14423.08, true},   // a divisor's rounding
                                           RateCase{9840, 9600, true},        // 2.5 % fast
                                           RateCase{9360, 9600, true},        // 2.5 % slow
                                           RateCase{9850, 9600, false}, RateCase{9350, 9600, false},
                                           RateCase{19200, 9600, false}, RateCase{9600, 115200, false},
                                           RateCase{0, 9600, false}, RateCase{9600, 0, false}));

// All 256 inputs are checked. The garbled byte differs from its input and has 0xE in its high
// nibble, so a garbled stream cannot reproduce the bytes that were sent.
TEST(Garble, NeverTheByteSentAndNeverAProtocolByte) {
    for (int b = 0; b < 256; ++b) {
        const uint8_t g = sim::Garble(uint8_t(b));
        EXPECT_NE(g, b);
        EXPECT_EQ(g & 0xF0, 0xE0) << b;
    }
    // Seven fixed values are checked against every input, and none of them may come out of Garble.
    for (uint8_t meaningful : {0x00, 0x01, 0x02, 0x5A, 0x69, 0x80, 0xFF})
        for (int b = 0; b < 256; ++b) EXPECT_NE(sim::Garble(uint8_t(b)), meaningful);
}

// A byte takes ten bit times. At 10000 baud that is 10 / 10000 s = 1 ms. At 115200 it is 10 /
// 115200 s = 86805.55 ns, which the expected value truncates to 86805 ns.
TEST(ByteTime, TenBitsAtTheRate) {
    EXPECT_EQ(sim::ByteTime(10000), std::chrono::duration_cast<SimClock::duration>(1ms));
    EXPECT_EQ(sim::ByteTime(115200), std::chrono::duration_cast<SimClock::duration>(std::chrono::nanoseconds(86805)));
}

// Without pacing, every byte is due at the moment it is sent, so RxDueAt(3) is t0. TakeRx then
// hands back the three bytes in order, ungarbled because the chip rate is still 0, and after that
// nothing.
TEST(LineModel, UnpacedBytesArriveAtOnce) {
    LineModel line;
    const SimClock::time_point t0{};
    const uint8_t bytes[] = {1, 2, 3};
    line.HostSent(bytes, 9600, t0);
    EXPECT_EQ(line.RxDueAt(3), t0);
    for (uint8_t b : bytes) {
        const auto got = line.TakeRx(t0);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->value, b);
        EXPECT_FALSE(got->garbled);
    }
    EXPECT_FALSE(line.TakeRx(t0));
}

// At 10000 baud each byte takes 1 ms. The first three bytes finish at 1, 2 and 3 ms. Byte 4 is
// sent at 1 ms while the line is busy until 3 ms, so it finishes at 4 ms rather than 2 ms.
TEST(LineModel, PacedBytesFollowEachOtherAtTenBitsEach) {
    LineModel line;
    line.SetPaced(true);
    const SimClock::time_point t0{};
    const uint8_t first[] = {1, 2, 3};
    line.HostSent(first, 10000, t0);
    // Sent while the line is still busy: they queue behind.
    const uint8_t second[] = {4};
    line.HostSent(second, 10000, t0 + 1ms);
    EXPECT_EQ(line.RxDueAt(1), t0 + 1ms);
    EXPECT_EQ(line.RxDueAt(3), t0 + 3ms);
    EXPECT_EQ(line.RxDueAt(99), t0 + 4ms);  // the last one queued
    EXPECT_FALSE(line.TakeRx(t0 + 999us));
    EXPECT_EQ(line.TakeRx(t0 + 1ms)->value, 1);
    // Byte 2 is not due until 2 ms, so a second take at 1 ms gets nothing even though a byte is
    // queued.
    EXPECT_FALSE(line.TakeRx(t0 + 1ms));
    // A late take still reports when the byte arrived, 2 ms, not the 10 ms of the call.
    EXPECT_EQ(line.TakeRx(t0 + 10ms)->at, t0 + 2ms);
    // An idle line starts the next byte when it is sent.
    line.TakeRx(t0 + 10ms);
    line.TakeRx(t0 + 10ms);
    line.HostSent(second, 10000, t0 + 20ms);
    // Sent at 20 ms on an idle line, the byte starts at once and is due one byte time later, at 21
    // ms.
    EXPECT_EQ(line.RxDueAt(1), t0 + 21ms);
}

TEST(LineModel, ChipReadsGarbageAtAnotherRateButAutoBaudReadsAnything) {
    LineModel line;
    const SimClock::time_point t0{};
    const uint8_t bytes[] = {0x80, 0x80};
    line.HostSent(bytes, 19200, t0);
    EXPECT_EQ(line.TakeRx(t0)->value, 0x80);  // rate 0: auto-baud
    // The rate is judged when a byte is taken, not when it was sent. The same 19200 bytes read
    // cleanly a moment ago, but with the chip now on 9600 the second one comes out as Garble(0x80)
    // and is counted.
    line.SetChipRate(9600);
    const auto garbled = line.TakeRx(t0);
    EXPECT_TRUE(garbled->garbled);
    EXPECT_EQ(garbled->value, sim::Garble(0x80));
    EXPECT_EQ(line.Stats().garbledToChip, 1u);
}

TEST(LineModel, HostReadsGarbageWhenItsRateDiffersFromTheChips) {
    LineModel line;
    line.SetChipRate(9600);
    const SimClock::time_point t0{};
    const uint8_t first[] = {0x00};
    line.ChipSent(first, t0);
    // 9700 is about 1 % off 9600, inside the band, so the byte comes through unchanged.
    EXPECT_EQ(line.TakeTx(t0, 9700), std::vector<uint8_t>{0x00});  // within tolerance
    const uint8_t second[] = {0x00, 0x69};
    line.ChipSent(second, t0);
    EXPECT_EQ(line.TakeTx(t0, 19200), (std::vector<uint8_t>{sim::Garble(0x00), sim::Garble(0x69)}));
}

TEST(LineModel, HeldAnswersWaitForRelease) {
    LineModel line;
    line.SetChipRate(9600);
    const SimClock::time_point t0{};
    const uint8_t bytes[] = {0x00, 0x5A};
    line.SetTransmitHold(true);
    line.ChipSent(bytes, t0);
    // While the hold is on, nothing is due, and even a take one second later returns empty.
    EXPECT_FALSE(line.TxDueAt());
    EXPECT_TRUE(line.TakeTx(t0 + 1s, 9600).empty());
    line.SetTransmitHold(false);
    // Released after the host moved to another rate: garbage.
    EXPECT_EQ(line.TakeTx(t0 + 1s, 19200), (std::vector<uint8_t>{sim::Garble(0x00), sim::Garble(0x5A)}));
    // chipToHost counts every byte delivered to the host, and garbledToHost counts those among
    // them that were garbled.
    EXPECT_EQ(line.Stats().garbledToHost, 2u);
    EXPECT_EQ(line.Stats().chipToHost, 2u);
}

TEST(LineModel, AnswersLeaveNoEarlierThanAsked) {
    LineModel line;
    line.SetChipRate(10000);
    line.SetPaced(true);
    const SimClock::time_point t0{};
    const uint8_t bytes[] = {7, 8};
    // The chip hands over its answer at 5 ms. Paced at 10000 baud, the first byte leaves at 6 ms
    // and the second at 7 ms, so a take at 5 ms gets nothing.
    line.ChipSent(bytes, t0 + 5ms);
    EXPECT_EQ(line.TxDueAt(), t0 + 6ms);
    EXPECT_TRUE(line.TakeTx(t0 + 5ms, 10000).empty());
    // Each take returns only the bytes already due at its time, which here is one byte per
    // millisecond.
    EXPECT_EQ(line.TakeTx(t0 + 6ms, 10000), std::vector<uint8_t>{7});
    EXPECT_EQ(line.TakeTx(t0 + 7ms, 10000), std::vector<uint8_t>{8});
}

}  // namespace
