// Sync, clock measurement and identity, from a plain termios client.
#include "target_session.h"

namespace {

using namespace simtest;
using sim::EventKind;

// One row per part: the chip's clock, the host's line rate, and the 16-bit measurement the chip
// must report after auto-bauding at that rate.
struct SyncCase {
    const char* part;
    uint32_t clockHz;
    uint32_t rate;
    uint16_t m;
};

class SyncReply : public ::testing::TestWithParam<SyncCase> {};

// The reply frames the measurement low byte first between 0x5A and 0x69, so m = 0x0100 gives 5A 00
// 01 69. The Synced event must carry the same value and rate, and exactly one session must have
// begun.
TEST_P(SyncReply, AutoBaudsAndAnswersWithTheMeasurement) {
    const SyncCase& c = GetParam();
    sim::TargetConfig config = Config(c.part);
    config.clockHz = c.clockHz;
    TargetSession s(config, c.rate);
    s.host.Send(kSync);
    EXPECT_EQ(s.host.Receive(4, kWaitMs), (std::vector<uint8_t>{0x5A, uint8_t(c.m), uint8_t(c.m >> 8), 0x69}));
    const auto synced = s.target.WaitForEvent(EventKind::Synced, kWait);
    ASSERT_TRUE(synced);
    EXPECT_EQ(synced->value, c.m);
    EXPECT_EQ(synced->rate, c.rate);
    EXPECT_EQ(s.target.ChipRate(), c.rate);
    EXPECT_EQ(s.target.SessionCount(), 1u);
}

// Each row builds its own target with that clock and opens the host at that rate; the m values are
// compared, not computed.
INSTANTIATE_TEST_SUITE_P(Parts, SyncReply,
                         ::testing::Values(SyncCase{"RZ-310", 22118400, 115200, 0x0100},
                                           SyncCase{"RZ-320", 22118400, 9600, 3067},
                                           SyncCase{"RZ-325", 12000000, 9600, 1664},
                                           SyncCase{"RZ-330", 24000000, 19200, 1664},
                                           SyncCase{"RZ-335", 8000000, 57600, 185},
                                           SyncCase{"RZ-410", 4000000, 115200, 46}));

// The noise bytes reach the host ahead of the sync reply and in order: seven bytes arrive, three
// of noise, then 5A 00 01 69.
TEST(Sync, NoiseComesFirst) {
    sim::TargetConfig config = Config();
    config.syncNoise = {0x13, 0x5A, 0x00};
    TargetSession s(config, 115200);
    s.host.Send(kSync);
    EXPECT_EQ(s.host.Receive(7, kWaitMs), (std::vector<uint8_t>{0x13, 0x5A, 0x00, 0x5A, 0x00, 0x01, 0x69}));
}

// The 0x13 breaks the first run after five 0x80, so nothing answers; the trailing 0x80 starts a
// new run, and five more make six in a row, which draws the four-byte reply.
TEST(Sync, FewerThanSixSyncBytesAreNoSync) {
    TargetSession s(Config());
    s.host.Send({0x80, 0x80, 0x80, 0x80, 0x80, 0x13, 0x80});
    // Settled makes the zero count meaningful: it is read only after the chip has taken in all
    // seven bytes.
    ASSERT_TRUE(s.Settled());
    EXPECT_EQ(s.Sent(), 0u);
    s.host.Send({0x80, 0x80, 0x80, 0x80, 0x80});
    EXPECT_EQ(s.host.Receive(4, kWaitMs).size(), 4u);
}

TEST(Sync, SyncBytesWhileTheHostReadsTheReplyAreIgnored) {
    // A host sends the six sync bytes again before each byte it reads.
    TargetSession s(Config());
    // 24 sync bytes, then the identity request. The 10 bytes back are one 4-byte sync reply and
    // one 6-byte identity reply, and the sent count of 10 and single session show the later sync
    // bytes drew nothing.
    for (int i = 0; i < 4; ++i) s.host.Send(kSync);
    s.host.Send(kIdentityRequest);
    EXPECT_EQ(s.host.Receive(10, kWaitMs).size(), 10u);
    ASSERT_TRUE(s.Settled());
    EXPECT_EQ(s.Sent(), 10u);
    EXPECT_EQ(s.target.SessionCount(), 1u);
}

// Three syncs are 18 bytes of 0x80, all recorded by the target, yet nothing goes out and no
// session starts; lifting silence at run time lets one more sync draw the normal reply.
TEST(Sync, SilentBoardHearsButNeverAnswers) {
    sim::TargetConfig config = Config();
    config.silent = true;
    TargetSession s(config);
    for (int i = 0; i < 3; ++i) s.host.Send(kSync);
    ASSERT_TRUE(s.Settled());
    EXPECT_EQ(s.target.Received(), std::vector<uint8_t>(18, 0x80));
    EXPECT_EQ(s.Sent(), 0u);
    EXPECT_EQ(s.target.SessionCount(), 0u);

    s.target.SetSilent(false);
    s.host.Send(kSync);
    EXPECT_EQ(s.host.Receive(4, kWaitMs).size(), 4u);
}

// name becomes the test's suffix; reply holds the whole expected identity answer, whose length
// sets how many bytes Connect reads.
struct IdentityCase {
    const char* name;
    const char* part;
    uint16_t bootVersion;
    uint8_t status;
    bool locked;
    std::optional<uint16_t> deviceId;
    uint8_t customerId;
    std::vector<uint8_t> reply;
};

class Identity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(Identity, ReplyBytes) {
    const IdentityCase& c = GetParam();
    sim::TargetConfig config = Config(c.part);
    config.bootVersion = c.bootVersion;
    config.statusByte = c.status;
    config.protectedAtStart = c.locked;
    config.deviceId = c.deviceId;
    config.customerId = c.customerId;
    TargetSession s(config);
    // The sent total adds the four sync bytes to the reply length, so any extra byte the chip puts
    // on the line fails the test.
    EXPECT_EQ(s.Connect(c.reply.size()), c.reply);
    ASSERT_TRUE(s.target.WaitForEvent(EventKind::IdentitySent, kWait));
    // Nothing more than the reply: the customer byte only from 0x0100 on.
    EXPECT_EQ(s.Sent(), 4 + c.reply.size());
}

// The rows show the layout: two device-id bytes, boot version high then low, the status byte, then
// the customer byte only from 0x0100 on (0x00FF gives five bytes). With 0x0104 and 0x0105, bit 1
// follows the lock (0x01 locked gives 0x03, 0x02 unlocked gives 0x00); with 0x0103 the status goes
// out unchanged.
INSTANTIATE_TEST_SUITE_P(
    Versions, Identity,
    ::testing::Values(
        // Device id low byte first, boot version high byte first.
        IdentityCase{"Unlocked", "RZ-310", 0x0104, 0x01, false, {}, 5, {0x10, 0xC0, 0x01, 0x04, 0x01, 0x05}},
        IdentityCase{"LockedReportsBit1", "RZ-310", 0x0104, 0x01, true, {}, 5, {0x10, 0xC0, 0x01, 0x04, 0x03, 0x05}},
        IdentityCase{"Bit1FollowsTheLock", "RZ-320", 0x0105, 0x02, false, {}, 5, {0x29, 0xC0, 0x01, 0x05, 0x00, 0x05}},
        IdentityCase{"OlderRomSendsStatusAsIs", "RZ-325", 0x0103, 0x00, true, {}, 5, {0x08, 0xC0, 0x01, 0x03, 0x00, 0x05}},
        IdentityCase{"FirstWithCustomerByte", "RZ-330", 0x0100, 0x01, false, {}, 5, {0x21, 0xC0, 0x01, 0x00, 0x01, 0x05}},
        IdentityCase{"NoCustomerByte", "RZ-335", 0x00FF, 0x01, false, {}, 5, {0x00, 0xC0, 0x00, 0xFF, 0x01}},
        IdentityCase{"OtherIds", "RZ-410", 0x0102, 0x00, false, 0x1234, 7, {0x34, 0x12, 0x01, 0x02, 0x00, 0x07}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
