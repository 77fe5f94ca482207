// DumpInfo end to end: every result it can give, from the condition that yields it.
#include "target_fixture.h"

namespace flows {
namespace {

// The fixture adds nothing of its own. The suite is run once per link kind by the instantiation at
// the end.
class DumpInfoJob : public TargetJob {};

TEST_P(DumpInfoJob, ReadsTheInformationBlock) {
    sim::TargetConfig config;
    config.part = "RZ-320";
    Start(config);
    // ASSERT rather than EXPECT, so the block checks below never run against an unfilled buffer.
    ASSERT_EQ(Dump(), ResultPass);
    // The call sets bufferSize to the 256 bytes of the information block it read.
    EXPECT_EQ(job_.bufferSize, 256);
    EXPECT_EQ(info_, sim::DefaultInfoBlock());
    EXPECT_EQ(progress_, -1) << "a dump reports no progress";
    EXPECT_TRUE(target_->WaitUntil([](const sim::TargetView& v) { return v.finishes == 1; }, 5s))
        << "the session ends with the finish bytes";
    EXPECT_TRUE(boxes_.Texts().empty()) << "an unlocked target is read without a question";
}

// Each condition is checked from the handshake's answer, before the block is asked for. None of
// them may stop the session's closing bytes, and no InfoSent event may appear.
TEST_P(DumpInfoJob, ChecksBeforeReading) {
    struct Case {
        const char* what;
        uint16_t bootVersion;
        uint8_t customerId;
        std::optional<uint16_t> deviceId;
        int32_t result;
    };
    const Case cases[] = {
        {"a boot ROM without the information read", 0x0100, 5, std::nullopt, ResultOldBoot},
        {"another customer's chip", 0x0104, 4, std::nullopt, ResultCustomerId},
        {"another part than the one chosen", 0x0104, 5, uint16_t(0xC029), ResultDeviceId},
    };
    for (const Case& c : cases) {
        sim::TargetConfig config;
        config.bootVersion = c.bootVersion;
        config.customerId = c.customerId;
        config.deviceId = c.deviceId;
        Start(config);
        EXPECT_EQ(Dump(), c.result) << c.what;
        EXPECT_TRUE(target_->WaitUntil([](const sim::TargetView& v) { return v.finishes == 1; }, 5s))
            << c.what << ": the finish bytes are still sent";
        EXPECT_EQ(CountEvents(target_->Events(), sim::EventKind::InfoSent), 0u) << c.what;
        // Each case gets a fresh target, because a new Start follows in the next turn of the loop.
        TearDown();
    }
}

TEST_P(DumpInfoJob, AShortBlockFailsTheRead) {
    sim::TargetConfig config;
    // Only 200 bytes where a 256-byte block is expected, so the read must fail rather than pass a
    // partial block.
    config.infoBlock = std::vector<uint8_t>(200, 0x5A);
    Start(config);
    EXPECT_EQ(Dump(), ResultInfoFailed);
}

TEST_P(DumpInfoJob, AStopWhileWaitingForTheTarget) {
    sim::TargetConfig config;
    config.silent = true;
    Start(config);
    // The silent target never answers, so only the stop raised after 30 received bytes can end the
    // handshake's wait.
    std::thread stopper = StopWhen([](const sim::TargetView& v) { return v.received.size() >= 30; });
    EXPECT_EQ(Dump(), ResultStopped);
    stopper.join();
    // The last two bytes received are the finish bytes, 0xFF 0xFF, so they must follow even a
    // stop.
    EXPECT_TRUE(target_->WaitUntil(
        [](const sim::TargetView& v) {
            const auto& r = v.received;
            return r.size() >= 2 && r[r.size() - 2] == 0xFF && r.back() == 0xFF;
        },
        5s))
        << "a stopped dump still ends with the finish bytes";
}

TEST_P(DumpInfoJob, NoTargetOnTheLine) {
    if (IsAdapter()) {
        // The adapters' rate list has no 1200: the link cannot be opened.
        Start();
        job_.checkRate = 1200;
        EXPECT_EQ(Dump(), ResultNoDevice);
        return;
    }
    // The board goes away while the handshake waits for it.
    sim::TargetConfig config;
    config.silent = true;
    Start(config);
    // The thread destroys the target once 12 bytes have arrived, which takes the line away
    // mid-handshake. The join keeps target_ from being touched from two threads after the test
    // body.
    std::thread unplug([this] {
        target_->WaitUntil([](const sim::TargetView& v) { return v.received.size() >= 12; }, 20s);
        target_.reset();
    });
    EXPECT_EQ(Dump(), ResultNoDevice);
    unplug.join();
}

INSTANTIATE_TEST_SUITE_P(Flows, DumpInfoJob, kAllLinkKinds, KindName);

}  // namespace
}  // namespace flows
