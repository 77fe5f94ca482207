// UpdateMCU on boot-ROM parts end to end: what lands in the chip, and every
// result the flow can give, from the condition that yields it.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/port_job.h"
#include "support/temp_dir.h"
#include "target_fixture.h"

namespace flows {
namespace {

using sim::EventKind;
using sim::Fault;
using sim::FaultAction;

class UpdateJob : public TargetJob {
protected:
    // Requires the image as a prefix of the flash and 0xFF in every byte after it, so a pass needs
    // the erase to have covered the whole flash. With an empty image the whole flash must read
    // 0xFF.
    void ExpectFlashHolds(const std::vector<uint8_t>& image) {
        const std::vector<uint8_t> flash = target_->Flash();
        ASSERT_GE(flash.size(), image.size());
        EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin())) << "the image is in flash";
        EXPECT_TRUE(std::all_of(flash.begin() + long(image.size()), flash.end(), [](uint8_t b) { return b == 0xFF; }))
            << "the rest is erased";
    }
    // Returns false after 5s rather than failing, so callers wrap it in EXPECT and add their own
    // message.
    bool Finished() {
        return target_->WaitUntil([](const sim::TargetView& v) { return v.finishes >= 1; }, 5s);
    }
};

TEST_P(UpdateJob, ProgramsTheImage) {
    sim::TargetConfig config;
    // Without this, a flash that was never erased would already read 0xFF and ExpectFlashHolds
    // could pass on an unerased tail.
    config.flashFill = 0x00;  // so that the erase shows
    Start(config);
    const std::vector<uint8_t> image = Pattern(5000);
    ASSERT_EQ(Update(image), ResultPass);
    ExpectFlashHolds(image);
    // Integer arithmetic: 409600 / 5000 = 81, which the progress cell must hold after the call.
    EXPECT_EQ(progress_, (2 * 204800) / 5000) << "the last store counts the blocks before the last";
    EXPECT_TRUE(Finished());
    // The default target is unlocked: the question came, was answered No, and the chip stays unlocked.
    EXPECT_EQ(boxes_.Texts(), std::vector<std::u16string>{u"DUT is currently Unlock, do you want to Lock ?"});
    EXPECT_FALSE(target_->Protected());
}

// Each case pairs a boot version with a size at a block edge: 1 byte, exactly one 2048-byte block,
// one byte into a third block (4097), and an empty image.
TEST_P(UpdateJob, BothBlockFormsAndOddSizes) {
    struct Case {
        uint16_t bootVersion;
        size_t size;
    };
    for (const Case c : {Case{0x0102, 5000}, Case{0x0103, 5000}, Case{0x0102, 1}, Case{0x0104, 2048},
                         Case{0x0101, 4097}, Case{0x0104, 0}}) {
        sim::TargetConfig config;
        config.bootVersion = c.bootVersion;
        config.statusByte = 0x03;  // locked, so no question
        config.protectedAtStart = true;
        Start(config);
        const std::vector<uint8_t> image = Pattern(c.size);
        ASSERT_EQ(Update(image), ResultPass) << c.bootVersion << " " << c.size;
        ExpectFlashHolds(image);
        const sim::EventLog log = target_->Events();
        // Ceiling division by the 2048-byte block: 5000 gives 3, 1 gives 1, 2048 gives 1, 4097
        // gives 3, 0 gives 0.
        EXPECT_EQ(CountEvents(log, EventKind::Block), (c.size + 2047) / 2048);
        for (const auto& e : log) {
            if (e.kind == EventKind::Block) {
                EXPECT_TRUE(e.ok) << "every block's sum matched";
            }
        }
        // So the 0x0101 case must log no ResetConfigured event, and 0x0102 to 0x0104 exactly one.
        EXPECT_EQ(CountEvents(log, EventKind::ResetConfigured), c.bootVersion >= 0x0102 ? 1u : 0u)
            << "the reset configuration only from boot version 0x0102 on";
        // Each iteration starts a new target. TearDown closes the serial fd and clears the adapter
        // port variables first, and it is harmless when gtest calls it again at the end because
        // fd_ is reset to -1.
        TearDown();
    }
}

// The Erased event's value is the page count the host asked for. With the whole flash, RZ-310's
// 0x7800 bytes are 30 pages of 1 KiB. By file size, a 1-byte image still takes one page.
TEST_P(UpdateJob, ErasePagesByFlashOrByFileSize) {
    struct Case {
        const char* part;
        uint8_t modeFlags;
        size_t size;
        uint32_t pages;
    };
    for (const Case c : {Case{"RZ-310", 0, 100, 30}, Case{"RZ-330", 0, 100, 252},
                         Case{"RZ-310", ModeEraseByFileSize, 1, 1}, Case{"RZ-410", ModeEraseByFileSize, 1024, 2},
                         Case{"RZ-335", ModeEraseByFileSize, 1025, 2}}) {
        sim::TargetConfig config;
        config.part = c.part;
        config.protectedAtStart = true;
        Start(config);
        job_.modeFlags = c.modeFlags;
        ASSERT_EQ(Update(Pattern(c.size)), ResultPass);
        // The call has returned, but the target may not yet have logged the erase, hence the
        // bounded wait.
        std::optional<sim::Event> erased = target_->WaitForEvent(EventKind::Erased, 1s);
        ASSERT_TRUE(erased);
        EXPECT_EQ(erased->value, c.pages) << c.part << " " << c.size;
        // job_ outlives TearDown, so the flag is cleared before the next case sets its own.
        job_.modeFlags = 0;
        TearDown();
    }
}

TEST_P(UpdateJob, ResetConfigurationByte) {
    for (const uint8_t flags : {uint8_t(0), uint8_t(ModeExternalRstnColdReset)}) {
        sim::TargetConfig config;
        config.protectedAtStart = true;
        Start(config);
        job_.modeFlags = flags;
        ASSERT_EQ(Update(Pattern(10)), ResultPass);
        // ModeExternalRstnColdReset must reach the chip as 0x80, no flag as 0x00.
        EXPECT_EQ(target_->ResetByte(), flags ? 0x80 : 0x00);
        job_.modeFlags = 0;
        TearDown();
    }
}

// Takes the first 0x00 command frame, the first host rate change after it, and the first erase
// command (0x01). It then checks the pause, the new rate and the order.
TEST_P(UpdateJob, TheRateChangesAfterTheSwitchPause) {
    sim::TargetConfig config;
    config.protectedAtStart = true;
    Start(config);
    ASSERT_EQ(Update(Pattern(100)), ResultPass);
    const sim::EventLog log = target_->Events();
    std::optional<sim::Event> frame, change, erase;
    for (const auto& e : log) {
        if (e.kind == EventKind::Command && e.command == 0x00 && !frame) frame = e;
        if (e.kind == EventKind::HostRateChanged && frame && !change) change = e;
        if (e.kind == EventKind::Command && e.command == 0x01 && !erase) erase = e;
    }
    ASSERT_TRUE(frame && change && erase);
    EXPECT_GE(change->at - frame->at, 590ms) << "the host waits before it changes its rate";
    // 115200 is the baudRate that Start puts in every job.
    EXPECT_EQ(uint32_t(change->rate), 115200u);
    EXPECT_LE(change->at, erase->at) << "and the erase comes at the new rate";
}

// 6000 bytes make blocks 0, 1 and 2. The fault on block 1 makes the target ask for it again, so
// the expected log holds block 1 three times in all, and the image must still land intact.
TEST_P(UpdateJob, AResendReplySendsTheSameBlockAgain) {
    sim::TargetConfig config;
    config.protectedAtStart = true;
    config.faults.push_back(Fault{Fault::On::Block, 0, 1, FaultAction::Resend, 2});
    Start(config);
    const std::vector<uint8_t> image = Pattern(6000);
    ASSERT_EQ(Update(image), ResultPass);
    ExpectFlashHolds(image);
    std::vector<uint32_t> blocks;
    for (const auto& e : target_->Events())
        if (e.kind == EventKind::Block) blocks.push_back(e.blockIndex);
    EXPECT_EQ(blocks, (std::vector<uint32_t>{0, 1, 1, 1, 2}));
}

// Each case makes one step fail outright. The call must return that step's own result code, and
// the session must still be closed.
TEST_P(UpdateJob, FailuresOfEachStep) {
    struct Case {
        const char* what;
        uint8_t command;
        bool block;
        bool lockYes;
        int32_t result;
    };
    const Case cases[] = {
        {"erase refused", 0x01, false, false, ResultEraseFailed},
        {"reset configuration refused", 0x05, false, false, ResultRegisterFailed},
        {"a block refused", 0x02, true, false, ResultProgramFailed},
        {"the lock refused", 0x03, false, true, ResultLockFailed},
    };
    for (const Case& c : cases) {
        sim::TargetConfig config;
        // Only the lock case starts unlocked: the question then comes, is answered Yes, and leads
        // to the relock command 0x03 that the fault refuses.
        config.protectedAtStart = !c.lockYes;
        Fault fault;
        fault.on = c.block ? Fault::On::Block : Fault::On::Command;
        fault.command = c.command;
        fault.blockIndex = 1;
        fault.action = FaultAction::Fail;
        config.faults.push_back(fault);
        Start(config);
        boxes_.AnswerYes(c.lockYes);
        EXPECT_EQ(Update(Pattern(5000)), c.result) << c.what;
        EXPECT_TRUE(Finished()) << c.what << ": the finish bytes end the session";
        TearDown();
    }
}

// Each case is a mismatch that the handshake alone reveals. The result must name it, and no
// command frame may follow.
TEST_P(UpdateJob, IdentityAndSpeedChecks) {
    struct Case {
        const char* what;
        uint8_t customerId;
        std::optional<uint16_t> deviceId;
        uint32_t clockHz;
        int32_t baudRate;
        int32_t result;
    };
    const Case cases[] = {
        {"another customer's chip", 7, std::nullopt, 22118400, 115200, ResultCustomerId},
        {"another part", 5, uint16_t(0xC017), 22118400, 115200, ResultDeviceId},
        {"a clock too slow for the rate", 5, std::nullopt, 12000000, 115200, ResultBaudTooHigh},
        {"the highest rate asked for, and the target makes none", 5, std::nullopt, 20000, 0, ResultBaudTooHigh},
    };
    for (const Case& c : cases) {
        sim::TargetConfig config;
        config.protectedAtStart = true;
        config.customerId = c.customerId;
        config.deviceId = c.deviceId;
        config.clockHz = c.clockHz;
        Start(config);
        job_.baudRate = c.baudRate;
        EXPECT_EQ(Update(Pattern(100)), c.result) << c.what;
        EXPECT_TRUE(Finished()) << c.what;
        // A zero count shows that the check happened before the erase or any other command frame.
        EXPECT_EQ(CountEvents(target_->Events(), EventKind::Command), 0u) << c.what << ": nothing was sent";
        TearDown();
    }
}

// Only adapters are tested here; 14400 must fail at sync rather than later.
TEST_P(UpdateJob, ARateTheAdapterCannotMake) {
    if (!IsAdapter()) GTEST_SKIP() << "a serial port takes any rate";
    sim::TargetConfig config;
    config.protectedAtStart = true;
    Start(config);
    job_.baudRate = 14400;
    EXPECT_EQ(Update(Pattern(100)), ResultSyncFailed);
}

// A stop gives a different result depending on which wait it lands in, so the three parts check
// each wait separately.
TEST_P(UpdateJob, StopsWhileWaiting) {
    // Before the target answers: the link is closed without the finish bytes.
    sim::TargetConfig silent;
    silent.silent = true;
    Start(silent);
    // 30 received bytes mean the host is still sending sync bytes to a target that never answers.
    std::thread stopper = StopWhen([](const sim::TargetView& v) { return v.received.size() >= 30; });
    EXPECT_EQ(Update(Pattern(100)), ResultStopped);
    stopper.join();
    const std::vector<uint8_t> got = target_->Received();
    // A 0xFF last byte would mean finish bytes were sent after the failed handshake.
    EXPECT_NE(got.back(), 0xFF) << "no finish bytes after a failed handshake";
    TearDown();

    // While a block's reply is awaited: 103, and the session still ends properly.
    sim::TargetConfig block;
    block.protectedAtStart = true;
    // Block 1's reply never comes, so the stop lands while the host waits for it.
    block.faults.push_back(Fault{Fault::On::Block, 0, 1, FaultAction::Silent, 1});
    Start(block);
    stopper = StopWhen([](const sim::TargetView& v) {
        for (const auto& e : v.events)
            if (e.kind == EventKind::Block && e.blockIndex == 1) return true;
        return false;
    });
    EXPECT_EQ(Update(Pattern(5000)), ResultStopped);
    stopper.join();
    EXPECT_TRUE(Finished());
    TearDown();

    // While the erase's reply is awaited: the erase's own failure.
    sim::TargetConfig erase;
    erase.protectedAtStart = true;
    // The erase's reply is withheld; the stop here yields ResultEraseFailed, not ResultStopped.
    erase.faults.push_back(Fault{Fault::On::Command, 0x01, 0, FaultAction::Silent, 1});
    Start(erase);
    stopper = StopWhen([](const sim::TargetView& v) {
        for (const auto& e : v.events)
            if (e.kind == EventKind::Command && e.command == 0x01) return true;
        return false;
    });
    EXPECT_EQ(Update(Pattern(5000)), ResultEraseFailed);
    stopper.join();
}

TEST_P(UpdateJob, TheTargetGoesAwayDuringTheHandshake) {
    sim::TargetConfig config;
    config.silent = true;
    Start(config);
    // Destroys the virtual target from another thread once the sync is under way. The job thread
    // touches only job_, not target_.
    std::thread unplug([this] {
        target_->WaitUntil([](const sim::TargetView& v) { return v.received.size() >= 12; }, 20s);
        target_.reset();
    });
    // An adapter whose device vanished cannot be released cleanly.
    EXPECT_EQ(Update(Pattern(100)), IsAdapter() ? ResultCloseFailed : ResultNoDevice);
    unplug.join();
}

TEST_P(UpdateJob, TheLockQuestion) {
    // Answered Yes: locked, reconnected, programmed.
    Start();
    boxes_.AnswerYes(true);
    const std::vector<uint8_t> image = Pattern(3000);
    ASSERT_EQ(Update(image), ResultPass);
    EXPECT_TRUE(target_->Protected());
    // Locking ends the first session, so the flow must connect again before it programs.
    EXPECT_EQ(target_->SessionCount(), 2u) << "a second handshake after the lock";
    EXPECT_EQ(CountEvents(target_->Events(), EventKind::Relocked), 1u);
    ExpectFlashHolds(image);
    // The second handshake finds the chip locked and must not ask again.
    EXPECT_EQ(boxes_.Texts().size(), 1u) << "a locked target is not asked about again";
}

// A stop asked for while the lock question is open (by the operator who sees
// it) ends the job before the lock, the rate switch and the erase, answered
// either way: only the closing bytes go out, with the result a stop around
// that step has always had.
TEST_P(UpdateJob, AStopAtTheLockQuestionChangesNothing) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        Start();
        // The handler is a lambda without captures, turned into a function pointer, so the stop
        // cell and the answer reach it through the context pointer.
        struct Asked {
            int32_t* stop;
            bool yes;
        } asked{job_.stopFlag, yes};
        KelpieSetJobMessageBoxHandler(&job_, [](void* context, const char16_t*, uint32_t) -> int32_t {
            auto* a = static_cast<Asked*>(context);
            // The same atomic store that StopWhen uses on the shared stop cell.
            std::atomic_ref<int32_t>(*a->stop).store(1);
            return a->yes ? MessageBoxIdYes : MessageBoxIdNo;
        }, &asked);
        // Answered Yes, the stop ends the job at the lock step; answered No, it ends at the erase,
        // the next step.
        EXPECT_EQ(Update(Pattern(3000)), yes ? ResultLockFailed : ResultEraseFailed);
        // Removes the per-job handler before the next pass installs it again.
        KelpieSetJobMessageBoxHandler(&job_, nullptr, nullptr);
        ASSERT_TRUE(target_->WaitForEvent(EventKind::Finished, 20s)) << "the closing bytes";
        EXPECT_EQ(CountEvents(target_->Events(), EventKind::Command), 0u) << "no frame at all";
        EXPECT_FALSE(target_->Protected());
        // Nothing was programmed, so the first flash byte is still blank.
        EXPECT_EQ(target_->Flash()[0], 0xFF);
    }
}

// What a job cannot do is refused with the code its step would give, before
// a byte reaches the target (not even the sync) and before the lock question.
TEST_P(UpdateJob, WhatAJobCannotDoIsRefusedBeforeTheWire) {
    // Each case starts from a valid job and breaks a single field. identify selects KelpieIdentify
    // in place of UpdateMCU.
    struct Case {
        const char* what;
        std::function<void(JobRequest&)> change;
        bool identify;
        int32_t result;
    };
    const std::vector<Case> cases = {
        {"no check rate", [](JobRequest& j) { j.checkRate = 0; }, false, ResultNoDevice},
        {"a negative check rate", [](JobRequest& j) { j.checkRate = -1; }, false, ResultNoDevice},
        {"a negative check rate, identifying", [](JobRequest& j) { j.checkRate = -1; }, true, ResultNoDevice},
        {"a part the catalogue does not have", [](JobRequest& j) { j.partIndex = 999; }, true, ResultDeviceId},
        {"a negative size", [](JobRequest& j) { j.bufferSize = -5; }, false, ResultProgramFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::TargetConfig config;
        config.protectedAtStart = true;  // a lock question would come first
        config.statusByte = 0x03;
        Start(config);
        image_ = Pattern(300);
        job_.buffer = image_.data();
        job_.bufferSize = int32_t(image_.size());
        c.change(job_);
        // As in the fixture's helpers, only the low 16 bits carry the result code.
        EXPECT_EQ((c.identify ? KelpieIdentify(&job_) : UpdateMCU(&job_)) & 0xFFFF, c.result);
        EXPECT_TRUE(target_->Received().empty()) << "not even the sync";
        EXPECT_TRUE(boxes_.Texts().empty());
        TearDown();
    }
}

INSTANTIATE_TEST_SUITE_P(Flows, UpdateJob, kAllLinkKinds, KindName);

// A handle that is no serial port is refused as a port that did not open:
// a file would take sync bytes until the stop, /dev/null would spin.
TEST(ComHandle, ThatIsNoSerialDeviceIsRefused) {
    // An empty regular file and /dev/null are each opened read-write and passed as a serial
    // handle.
    testsupport::TempDir dir;
    const std::string file = dir.File("not-a-port");
    std::ofstream(file) << "";
    for (const std::string& path : {file, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        const int fd = open(path.c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        std::vector<uint8_t> image(64, 0x11);
        int16_t progress = -1;
        int32_t stop = 0;
        JobRequest job{};
        job.linkKind = LinkCom;
        job.comHandle = fd;
        job.checkRate = 9600;
        job.baudRate = 115200;
        job.buffer = image.data();
        job.bufferSize = int32_t(image.size());
        job.progress = &progress;
        job.stopFlag = &stop;
        // Both must fail as if the port had not opened, rather than being written to or polled.
        EXPECT_EQ(UpdateMCU(&job) & 0xFFFF, ResultComOpenFailed);
        close(fd);
    }
    // Shows that no sync byte reached the regular file.
    EXPECT_EQ(std::filesystem::file_size(file), 0u) << "nothing written into the file";
}

// The question's language comes from the settings file in the current folder.
TEST(LockQuestion, InTheLanguageOfTheSettingsFile) {
    testsupport::TempDir dir;
    const auto previous = std::filesystem::current_path();
    // The settings file is read from the current folder, so the test moves into an empty temporary
    // folder and moves back at the end.
    std::filesystem::current_path(dir.Path());
    struct Case {
        const char* file;
        std::u16string text;
    };
    // The cases cover no file, Language=0, Language=1 with CRLF lines, and Language=1 under a
    // section other than [Setting]; only the third gives the second language.
    const Case cases[] = {
        {nullptr, u"DUT is currently Unlock, do you want to Lock ?"},
        {"[Setting]\nLanguage=0\n", u"DUT is currently Unlock, do you want to Lock ?"},
        {"[Setting]\r\nLanguage=1\r\n", u"DUT当前处于解锁状态，您要上锁吗？"},
        {"[Other]\nLanguage=1\n", u"DUT is currently Unlock, do you want to Lock ?"},
    };
    for (const Case& c : cases) {
        // Clears the previous case's file so that the no-file case really has none.
        std::filesystem::remove("Setting.ini");
        if (c.file) std::ofstream("Setting.ini") << c.file;
        // A fresh MessageBoxes installs its handler for this case only and removes it when the
        // iteration ends, so Texts holds just this case's question.
        MessageBoxes boxes;
        // The default target config starts unlocked, so the lock question is asked.
        sim::VirtualTarget target(sim::TargetConfig{});
        ASSERT_TRUE(target.Ok());
        std::vector<uint8_t> image(64, 0x11);
        testsupport::PortJob port(target.PortPath(), 0, image);
        EXPECT_EQ(UpdateMCU(&port.job), ResultPass);
        EXPECT_EQ(boxes.Texts(), std::vector<std::u16string>{c.text}) << (c.file ? c.file : "no file");
    }
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace flows
