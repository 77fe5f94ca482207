// Command frames of the boot ROM: baud switch, erase, reset configuration,
// relock, information read, and their faults.
#include <thread>

#include "target_session.h"

namespace {

using namespace simtest;
using sim::EventKind;

struct EraseCase {
    const char* part;
    uint16_t pages;
    uint32_t erasedBytes;
};

class Erase : public ::testing::TestWithParam<EraseCase> {};

// The page count goes out low byte first. Exactly the erased span must read 0xFF and start at
// address 0, and the event log carries both the page count and the byte length.
TEST_P(Erase, PagesFromTheStartNeverPastTheFlash) {
    const EraseCase& c = GetParam();
    sim::TargetConfig config = Config(c.part);
    // With the flash filled with 0x00, every 0xFF byte is one the erase wrote, so counting them
    // measures the erase.
    config.flashFill = 0x00;
    TargetSession s(config);
    s.Connect();
    EXPECT_EQ(s.Command(Frame(0x01, uint8_t(c.pages), uint8_t(c.pages >> 8))), 0x00);
    const std::vector<uint8_t> flash = s.target.Flash();
    const size_t erased = size_t(std::count(flash.begin(), flash.end(), 0xFF));
    EXPECT_EQ(erased, c.erasedBytes);
    EXPECT_TRUE(std::all_of(flash.begin(), flash.begin() + c.erasedBytes, [](uint8_t b) { return b == 0xFF; }));
    const auto e = s.target.WaitForEvent(EventKind::Erased, kWait);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->value, c.pages);
    EXPECT_EQ(e->length, c.erasedBytes);
}

// Bytes are pages times page size, cut off at the end of the flash. On the first part, 30 pages of
// 1024 give 0x7800, and 1000 pages stop at the same 0x7800. On the third part, 130 and 257 pages
// both stop at 0x20800. Zero pages erase nothing.
INSTANTIATE_TEST_SUITE_P(Pages, Erase,
                         ::testing::Values(EraseCase{"RZ-310", 0, 0}, EraseCase{"RZ-310", 1, 1024},
                                           EraseCase{"RZ-310", 30, 0x7800}, EraseCase{"RZ-310", 1000, 0x7800},
                                           EraseCase{"RZ-320", 3, 1536}, EraseCase{"RZ-320", 124, 0xF800},
                                           EraseCase{"RZ-335", 130, 0x20800}, EraseCase{"RZ-335", 0x0101, 0x20800},
                                           EraseCase{"RZ-410", 60, 0x7800}));

struct ResetCase {
    uint16_t bootVersion;
    uint8_t resetByte;
    bool known;
};

class ResetConfig : public ::testing::TestWithParam<ResetCase> {};

// A boot version that knows the command answers with one status byte and keeps the byte it was
// sent. Otherwise nothing goes out beyond the 10 bytes of the connection, no reset byte is kept,
// and one unknown-command event is logged.
TEST_P(ResetConfig, RecordedFromBootVersion0x0102) {
    const ResetCase& c = GetParam();
    sim::TargetConfig config = Config();
    config.bootVersion = c.bootVersion;
    TargetSession s(config);
    s.Connect();
    s.host.Send(Frame(0x05, c.resetByte));
    ASSERT_TRUE(s.Settled());
    if (c.known) {
        EXPECT_EQ(s.host.Receive(1, kWaitMs), std::vector<uint8_t>{0x00});
        EXPECT_EQ(s.target.ResetByte(), c.resetByte);
    } else {
        EXPECT_EQ(s.Sent(), 10u);
        EXPECT_FALSE(s.target.ResetByte());
        EXPECT_EQ(CountEvents(s.target.Events(), EventKind::UnknownCommand), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, ResetConfig,
                         ::testing::Values(ResetCase{0x0102, 0x80, true}, ResetCase{0x0104, 0x00, true},
                                           ResetCase{0x0101, 0x80, false}, ResetCase{0x0100, 0x00, false}));

TEST(Relock, SetsTheProtectionBitThatTheNextIdentityReports) {
    TargetSession s(Config());
    // Byte 4 of the identity reply carries protection: 0x01 while open and 0x03 once relocked, so
    // relock sets the 0x02 bit.
    EXPECT_EQ(s.Connect()[4], 0x01);
    EXPECT_FALSE(s.target.Protected());
    EXPECT_EQ(s.Command(Frame(0x03)), 0x00);
    EXPECT_TRUE(s.target.Protected());
    // The host closes without the finish bytes and syncs again at the same rate.
    EXPECT_EQ(s.Connect()[4], 0x03);
    EXPECT_EQ(s.target.SessionCount(), 2u);
}

TEST(InfoRead, FullBlock) {
    TargetSession s(Config());
    s.Connect();
    s.host.Send(Frame(0x04, 0x01));
    EXPECT_EQ(s.host.Receive(256, kWaitMs), sim::DefaultInfoBlock());
}

// A block shorter than 256 bytes goes out as it is, with no padding, so the total is the 10
// connection bytes plus 100.
TEST(InfoRead, ShortBlockIsAllThereIs) {
    sim::TargetConfig config = Config();
    config.infoBlock.resize(100);
    TargetSession s(config);
    s.Connect();
    s.host.Send(Frame(0x04, 0x01));
    ASSERT_TRUE(s.target.WaitForEvent(EventKind::InfoSent, kWait));
    EXPECT_EQ(s.host.Receive(100, kWaitMs), std::vector<uint8_t>(config.infoBlock));
    EXPECT_EQ(s.Sent(), 10u + 100u);
}

TEST(InfoRead, UnknownBeforeBootVersion0x0101) {
    sim::TargetConfig config = Config();
    config.bootVersion = 0x0100;
    TargetSession s(config);
    s.Connect();
    s.host.Send(Frame(0x04, 0x01));
    ASSERT_TRUE(s.target.WaitForEvent(EventKind::UnknownCommand, kWait));
    EXPECT_EQ(s.Sent(), 10u);
}

// The first frame ends in 0x96 instead of 0x69 and counts as a bad frame, and command 0x07 is
// unknown. A lone 0xFF before another byte is no finish. None of the three is answered, yet the
// session stays open.
TEST(Frames, BadFramesAndUnknownCommandsGetNoAnswer) {
    TargetSession s(Config());
    s.Connect();
    s.host.Send({0x5A, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x96});  // wrong end byte
    s.host.Send(Frame(0x07));
    s.host.Send({0xFF, 0x13});  // half a finish
    ASSERT_TRUE(s.Settled());
    EXPECT_EQ(s.Sent(), 10u);
    const sim::EventLog log = s.target.Events();
    EXPECT_EQ(CountEvents(log, EventKind::BadFrame), 1u);
    EXPECT_EQ(CountEvents(log, EventKind::UnknownCommand), 1u);
    EXPECT_EQ(CountEvents(log, EventKind::Finished), 0u);
    // Still listening.
    EXPECT_EQ(s.Command(Frame(0x03)), 0x00);
}

// The frame is the 115200 row of the decode table. The chip switches at once and sends nothing, so
// the host has no reply to wait on before changing its own rate.
TEST(BaudSwitch, ChipFollowsTheReloadAndTheHostMustToo) {
    TargetSession s(Config(), 9600);  // 22118400 Hz
    s.Connect();
    s.host.Send(Frame(0x00, 0x81, 0x00, 0xFA, 0xFF, 0x00));
    const auto switched = s.target.WaitForEvent(EventKind::BaudSwitched, kWait);
    ASSERT_TRUE(switched);
    EXPECT_DOUBLE_EQ(switched->rate, 115200.0);
    EXPECT_DOUBLE_EQ(s.target.ChipRate(), 115200.0);
    EXPECT_EQ(s.Sent(), 10u);  // no reply to a switch

    // Still at 9600, the host is not understood.
    s.host.Send(Frame(0x03));
    ASSERT_TRUE(s.Settled());
    EXPECT_FALSE(s.target.Protected());

    ASSERT_TRUE(s.host.SetRate(115200));
    const auto followed = s.target.WaitForEvent(EventKind::HostRateChanged, kWait);
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->rate, 115200);
    const auto command = s.target.WaitForEvent(EventKind::Command, kWait, 1);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->command, 0x00);
    // The host's rate change is logged no earlier than the switch command itself, command 0x00.
    EXPECT_GE(followed->at, command->at);
    EXPECT_EQ(s.Command(Frame(0x03)), 0x00);
    EXPECT_TRUE(s.target.Protected());
}

// The 100 ms sleep must show up in the gap between the two logged events, so the log tells how
// slow a host was to follow.
TEST(BaudSwitch, LogShowsHowLongTheHostTookToFollow) {
    TargetSession s(Config(), 9600);
    s.Connect();
    s.host.Send(Frame(0x00, 0x81, 0x00, 0xFA, 0xFF, 0x00));
    ASSERT_TRUE(s.target.WaitForEvent(EventKind::BaudSwitched, kWait));
    // The pause under measurement, as a host makes it; nothing waits on it.
    std::this_thread::sleep_for(100ms);
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(s.host.SetRate(115200));
    const auto followed = s.target.WaitForEvent(EventKind::HostRateChanged, kWait);
    const auto command = s.target.WaitForEvent(EventKind::Command, kWait);
    ASSERT_TRUE(followed && command);
    EXPECT_GE(followed->at - command->at, 100ms);
    EXPECT_GE(followed->at, before);
}

// A range code that does not fit the clock leaves the chip's rate as it was, and a later erase at
// 9600 still gets its reply.
TEST(BaudSwitch, AFrameThatDoesNotFitTheClockLeavesTheRate) {
    TargetSession s(Config(), 9600);
    s.Connect();
    s.host.Send(Frame(0x00, 0x80, 0x00, 0xFA, 0xFF, 0x00));  // range code of a 24 MHz clock
    const auto rejected = s.target.WaitForEvent(EventKind::BaudSwitchRejected, kWait);
    ASSERT_TRUE(rejected);
    EXPECT_EQ(s.target.ChipRate(), 9600.0);
    EXPECT_EQ(s.Command(Frame(0x01, 1)), 0x00);
}

struct FaultCase {
    const char* name;
    uint8_t command;
    sim::FaultAction action;
    int reply;  // -1: none
};

class CommandFault : public ::testing::TestWithParam<FaultCase> {};

// Each fault is set for a single use. The faulted command gets the fault's reply or none, and none
// of its effects happen. A silent fault still logs a reply event while the byte count stays at the
// connection's 10.
TEST_P(CommandFault, ReplacesTheAnswerAndTheEffect) {
    const FaultCase& c = GetParam();
    sim::TargetConfig config = Config();
    config.flashFill = 0x00;
    config.faults.push_back({sim::Fault::On::Command, c.command, 0, c.action, 1, 0});
    TargetSession s(config);
    s.Connect();
    s.host.Send(Frame(c.command, 1));
    ASSERT_TRUE(s.Settled());
    if (c.reply >= 0) {
        EXPECT_EQ(s.host.Receive(1, kWaitMs), std::vector<uint8_t>{uint8_t(c.reply)});
    } else {
        ASSERT_TRUE(s.target.WaitForEvent(EventKind::Reply, kWait));
        EXPECT_EQ(s.Sent(), 10u);
    }
    EXPECT_EQ(s.target.Flash()[0], 0x00);
    EXPECT_FALSE(s.target.Protected());
    EXPECT_FALSE(s.target.ResetByte());
    // Spent: the same command now works.
    EXPECT_EQ(s.Command(Frame(c.command, 1)), c.command == 0x04 ? sim::DefaultInfoBlock()[0] : 0x00);
}

// Fail answers 0x01, Resend answers 0x02, and Silent answers nothing.
INSTANTIATE_TEST_SUITE_P(
    Faults, CommandFault,
    ::testing::Values(FaultCase{"EraseFails", 0x01, sim::FaultAction::Fail, 0x01},
                      FaultCase{"EraseSendAgain", 0x01, sim::FaultAction::Resend, 0x02},
                      FaultCase{"EraseSilent", 0x01, sim::FaultAction::Silent, -1},
                      FaultCase{"RelockFails", 0x03, sim::FaultAction::Fail, 0x01},
                      FaultCase{"ResetConfigSilent", 0x05, sim::FaultAction::Silent, -1},
                      FaultCase{"InfoFails", 0x04, sim::FaultAction::Fail, 0x01}),
    [](const auto& info) { return std::string(info.param.name); });

// With a count of 2 the erase fails twice and then goes through; the count in the target's config
// ends at zero.
TEST(CommandFaults, LastTheirCountThenTheCommandWorks) {
    sim::TargetConfig config = Config();
    config.faults.push_back({sim::Fault::On::Command, 0x01, 0, sim::FaultAction::Fail, 2, 0});
    TargetSession s(config);
    s.Connect();
    EXPECT_EQ(s.Command(Frame(0x01, 1)), 0x01);
    EXPECT_EQ(s.Command(Frame(0x01, 1)), 0x01);
    EXPECT_EQ(s.Command(Frame(0x01, 1)), 0x00);
    EXPECT_EQ(s.target.Config().faults[0].times, 0u);
}

// Faults can be added while the target runs. A delay fault on top of a 20 ms reply delay still
// lets the relock answer 0x00 and take effect.
TEST(CommandFaults, ChangeableWhileRunning) {
    TargetSession s(Config());
    s.Connect();
    s.target.AddFault({sim::Fault::On::Command, 0x03, 0, sim::FaultAction::Resend, 1, 0});
    EXPECT_EQ(s.Command(Frame(0x03)), 0x02);
    s.target.SetReplyDelay(20);
    s.target.AddFault({sim::Fault::On::Command, 0x03, 0, sim::FaultAction::Delay, 1, 30});
    EXPECT_EQ(s.Command(Frame(0x03)), 0x00);
    EXPECT_TRUE(s.target.Protected());
}

}  // namespace
