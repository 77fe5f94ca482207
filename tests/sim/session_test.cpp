// Sessions: the finish bytes, the next board, and power cycles.
#include "target_session.h"

namespace {

using namespace simtest;
using sim::EventKind;

// After the finish bytes the chip rate is 0 again. The next sync can then come at another rate,
// here 9600 after 115200, and it opens a second session.
TEST(Finish, EndsTheSessionAndTheChipAutoBaudsAgain) {
    TargetSession s(Config(), 115200);
    s.Connect();
    s.host.Send(kFinish);
    ASSERT_TRUE(s.target.WaitForEvent(EventKind::Finished, kWait));
    EXPECT_EQ(s.target.FinishCount(), 1u);
    EXPECT_EQ(s.target.ChipRate(), 0.0);

    ASSERT_TRUE(s.host.SetRate(9600));
    s.host.Send(kSync);
    EXPECT_EQ(s.host.Receive(4, kWaitMs), (std::vector<uint8_t>{0x5A, 0xFB, 0x0B, 0x69}));  // m = 3067
    EXPECT_EQ(s.target.SessionCount(), 2u);
}

// Finishing does not reset the board. The programmed byte, the protection present after command
// 0x03 and the reset byte 0x80 given with command 0x05 all survive.
TEST(Finish, TheSameBoardKeepsWhatItWasGiven) {
    TargetSession s(Config());
    s.Connect();
    ASSERT_EQ(s.Command(NewFormBlock(0, {1, 2, 3})), 0x00);
    ASSERT_EQ(s.Command(Frame(0x05, 0x80)), 0x00);
    ASSERT_EQ(s.Command(Frame(0x03)), 0x00);
    s.host.Send(kFinish);
    ASSERT_TRUE(s.target.WaitForEvent(EventKind::Finished, kWait));
    EXPECT_EQ(s.target.Flash()[2], 3);
    EXPECT_TRUE(s.target.Protected());
    EXPECT_EQ(s.target.ResetByte(), 0x80);
}

TEST(Finish, FreshBoardAfterFinish) {
    sim::TargetConfig config = Config();
    config.freshBoardAfterFinish = true;
    TargetSession s(config);
    s.Connect();
    ASSERT_EQ(s.Command(NewFormBlock(0, {1, 2, 3})), 0x00);
    ASSERT_EQ(s.Command(Frame(0x05, 0x80)), 0x00);
    ASSERT_EQ(s.Command(Frame(0x03)), 0x00);
    s.host.Send(kFinish);
    // With freshBoardAfterFinish, the finish brings in a new board: flash erased to 0xFF, no
    // protection and no reset byte.
    ASSERT_TRUE(s.target.WaitForEvent(EventKind::FreshBoard, kWait));
    const std::vector<uint8_t> flash = s.target.Flash();
    EXPECT_TRUE(std::all_of(flash.begin(), flash.end(), [](uint8_t b) { return b == 0xFF; }));
    EXPECT_FALSE(s.target.Protected());
    EXPECT_FALSE(s.target.ResetByte());
    // The next board reports itself unlocked.
    EXPECT_EQ(s.Connect()[4], 0x01);
}

// A frame whose arguments are 0xFF bytes is answered as a command, and no finish is counted.
TEST(Finish, NotInsideAFrame) {
    TargetSession s(Config());
    s.Connect();
    EXPECT_EQ(s.Command(Frame(0x01, 0xFF, 0xFF)), 0x00);
    EXPECT_EQ(s.target.FinishCount(), 0u);
}

// Repower drops the chip rate back to 0, so a sync at 115200 is read after a session at 9600.
TEST(Repower, BackToSyncWithBytesOnTheWireLost) {
    TargetSession s(Config(), 9600);
    s.Connect();
    s.target.Repower();
    ASSERT_TRUE(s.target.WaitForEvent(EventKind::Repowered, kWait));
    EXPECT_EQ(s.target.ChipRate(), 0.0);
    ASSERT_TRUE(s.host.SetRate(115200));
    s.host.Send(kSync);
    EXPECT_EQ(s.host.Receive(4, kWaitMs), (std::vector<uint8_t>{0x5A, 0x00, 0x01, 0x69}));
}

TEST(Repower, AsANewBoard) {
    TargetSession s(Config());
    s.Connect();
    ASSERT_EQ(s.Command(Frame(0x03)), 0x00);
    // Repower(true) brings up a new board, clearing the protection that command 0x03 left on.
    s.target.Repower(true);
    EXPECT_FALSE(s.target.Protected());
    EXPECT_EQ(s.Connect()[4], 0x01);
}

TEST(Target, RefusesPartsItCannotBe) {
    sim::VirtualTarget target(Config("RZ-999"));
    EXPECT_FALSE(target.Ok());
    EXPECT_FALSE(target.Error().empty());
}

// Three hosts in turn open the port, sync, ask for the identity and finish, each closing the port
// at the end of the loop body while the target keeps serving. The count passed to WaitForEvent
// grows each round, so each wait needs that round's Finished event.
TEST(Target, LineStaysUpWhileNoHostHasThePortOpen) {
    sim::VirtualTarget target(Config());
    ASSERT_TRUE(target.Ok());
    for (int round = 0; round < 3; ++round) {
        HostClient host(target.PortPath());
        ASSERT_TRUE(host.Ok());
        host.Send(kSync);
        EXPECT_EQ(host.Receive(4, kWaitMs).size(), 4u);
        host.Send(kIdentityRequest);
        EXPECT_EQ(host.Receive(6, kWaitMs).size(), 6u);
        host.Send(kFinish);
        ASSERT_TRUE(target.WaitForEvent(EventKind::Finished, kWait, size_t(round + 1)));
    }
}

}  // namespace
