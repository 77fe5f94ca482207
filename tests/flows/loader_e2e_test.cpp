// UpdateMCU on the RZ-510 end to end: the library downloads its loader into
// the virtual chip, whose emulated core runs it; what lands in flash and in
// the option words, the lock decision, and every result of the loader path.
#include <filesystem>
#include <fstream>

#include "support/port_job.h"
#include "support/temp_dir.h"
#include "target_fixture.h"

namespace flows {
namespace {

using sim::EventKind;
using sim::Fault;
using sim::FaultAction;
using Words = std::vector<uint32_t>;

// Row index of the RZ-510 in the table GetBodyInfo returns, and the part index handed to PortJob.
constexpr int32_t kRz510 = 6;
// The option words the RZ-510 holds after an update with its default option boxes.
const Words kDefaultWords = {0x00FF5AA5, 0x00FF00FF, 0x00FF00FF};

class LoaderJob : public TargetJob {
protected:
    sim::VirtualTarget& StartRz510(sim::TargetConfig config = {}) {
        config.part = "RZ-510";
        sim::VirtualTarget& t = Start(config);
        // Set away from 9600 so that finding 9600 afterwards shows the loader path ignores the
        // requested check rate.
        job_.checkRate = 57600;  // the loader path runs its boot ROM at 9600 whatever is asked
        // The window's option boxes start from the part's defaults.
        PartInfo* parts = nullptr;
        // GetBodyInfo hands back a pointer to the part table, and the eight option defaults of the
        // RZ-510's row are copied into the job.
        GetBodyInfo(&parts);
        for (int k = 0; k < 8; ++k) job_.options[k] = parts[kRz510].option[k].optionDefault;
        return t;
    }
    void ExpectFlashHolds(const std::vector<uint8_t>& image) {
        const std::vector<uint8_t> flash = target_->Flash();
        ASSERT_EQ(flash.size(), 0x8000u);
        EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin())) << "the image is in flash";
        // Every byte past the image must be 0xFF, so nothing is written outside the image.
        EXPECT_TRUE(std::all_of(flash.begin() + long(image.size()), flash.end(), [](uint8_t b) { return b == 0xFF; }));
    }
    // skip counts matching commands that pass before the fault fires. A skip of 1 hits the second
    // occurrence, as the option-word test relies on.
    static Fault On(uint8_t command, FaultAction action, uint32_t skip = 0) {
        Fault f;
        f.on = Fault::On::Command;
        f.command = command;
        f.action = action;
        f.skip = skip;
        return f;
    }
};

TEST_P(LoaderJob, ProgramsTheImageAndTheOptionWords) {
    struct Case {
        const char* what;
        std::vector<int32_t> flags;  // options 0 to 4; empty: the part's defaults
        Words words;
        bool locked;
    };
    // Ticking the first option locks without asking, so the question box appears only when it is
    // not ticked.
    const Case cases[] = {
        {"defaults", {}, kDefaultWords, false},
        {"nothing ticked", {0, 0, 0, 0, 0}, {0x01FE5AA5, 0x00FF00FF, 0x00FF00FF}, false},
        {"everything ticked: locked without a question", {1, 1, 1, 1, 1}, {0x22DD807F, 0x00FF00FF, 0x00FFFF00}, true},
    };
    for (const Case& c : cases) {
        StartRz510();
        for (size_t k = 0; k < c.flags.size(); ++k) job_.options[k] = c.flags[k];
        const std::vector<uint8_t> image = Pattern(5000);
        ASSERT_EQ(Update(image), ResultPass) << c.what;
        ExpectFlashHolds(image);
        EXPECT_EQ(target_->OptionWords(), c.words) << c.what;
        EXPECT_EQ(target_->Protected(), c.locked) << c.what;
        EXPECT_EQ(boxes_.Texts().size(), c.locked ? 0u : 1u) << c.what << ": the question only when not ticked";
        EXPECT_EQ(job_.checkRate, 9600) << "the handshake rate is the boot ROM's";
        // 5000 bytes make 20 blocks of 256. The last store counts the 19 before it: 19 × 256 × 100
        // / 5000 = 97 after integer division.
        EXPECT_EQ(progress_, int16_t((19 * 25600) / 5000)) << "the last store counts the blocks before the last";
        EXPECT_EQ(target_->SessionCount(), 3u) << "three passes, each with a fresh loader";
        EXPECT_EQ(FinishesSeen(3u), 3u) << "each ends with a restart";
        TearDown();
        boxes_.Clear();
    }
}

TEST_P(LoaderJob, ImageSizesAroundTheFrameSize) {
    // One frame exactly, one byte over a frame, a single byte, and the whole 0x8000-byte flash.
    for (size_t size : {size_t(256), size_t(257), size_t(1), size_t(0x8000)}) {
        StartRz510();
        const std::vector<uint8_t> image = Pattern(size);
        ASSERT_EQ(Update(image), ResultPass) << size;
        ExpectFlashHolds(image);
        TearDown();
    }
}

TEST_P(LoaderJob, TheLockQuestionAnsweredYes) {
    StartRz510();
    // A Yes answer locks the chip, and option word 0 changes from its default 0x00FF5AA5 to
    // 0x00FF807F.
    boxes_.AnswerYes(true);
    ASSERT_EQ(Update(Pattern(100)), ResultPass);
    EXPECT_TRUE(target_->Protected());
    EXPECT_EQ(target_->OptionWords()[0], 0x00FF807Fu);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::u16string>{u"DUT is currently Unlock, do you want to Lock ?"});
}

TEST_P(LoaderJob, TheStopCellIsNotRead) {
    StartRz510();
    image_ = Pattern(600);
    job_.buffer = image_.data();
    job_.bufferSize = int32_t(image_.size());
    // stop_ is raised before the call, and the update still passes and writes the whole image, so
    // the loader path never reads it.
    stop_ = 1;
    EXPECT_EQ(UpdateMCU(&job_) & 0xFFFF, ResultPass);
    ExpectFlashHolds(image_);
}

TEST_P(LoaderJob, FailuresAndWhichCodeWins) {
    // A failed command closes the link. The final restart is tried all the
    // same: through a serial port it still reaches the chip; an adapter has
    // been released by then, so the chip stays in its loader.
    struct Case {
        const char* what;
        std::vector<Fault> faults;
        int32_t result;
        uint32_t restartsOnPort, restartsOnAdapter;
    };
    // Each case names the result that wins when several things fail, and how many restarts reach
    // the chip on each link kind. A port gets restarts an adapter has already lost.
    const Case cases[] = {
        {"a rate echo that differs", {On(0x20, FaultAction::CorruptEcho)}, ResultSyncFailed, 0, 0},
        {"a ping reply with a wrong start byte", {On(0x00, FaultAction::CorruptStart)}, ResultNoDevice, 0, 0},
        {"a RAM write refused", {On(0x02, FaultAction::Fail, 3)}, ResultRegisterFailed, 0, 0},
        {"setting the protection refused", {On(0xAA, FaultAction::Fail)}, ResultSetProtectFailed, 1, 0},
        {"the first restart's reply with wrong length bytes", {On(0xFF, FaultAction::CorruptLength)},
         ResultResetFailed, 1, 1},
        {"clearing the protection refused, and the final restart fails too",
         {On(0xA5, FaultAction::Fail), On(0xFF, FaultAction::CorruptSum, 1)}, ResultClearProtectFailed, 2, 1},
        {"programming refused", {On(0x01, FaultAction::Fail)}, ResultProgramFailed, 3, 3},
        {"only the final restart fails", {On(0xFF, FaultAction::CorruptSum, 2)}, ResultResetFailed, 3, 3},
    };
    for (const Case& c : cases) {
        sim::TargetConfig config;
        config.faults = c.faults;
        StartRz510(config);
        // Option 0 set means the chip is locked without a question, so no message box takes part
        // in these cases.
        job_.options[0] = 1;  // no question
        EXPECT_EQ(Update(Pattern(700)), c.result) << c.what;
        const uint32_t restarts = IsAdapter() ? c.restartsOnAdapter : c.restartsOnPort;
        EXPECT_EQ(FinishesSeen(restarts), restarts) << c.what;
        EXPECT_EQ(job_.checkRate, 9600);
        TearDown();
    }
}

TEST_P(LoaderJob, OptionWordFailuresSayWhatWentWrong) {
    struct Case {
        FaultAction action;
        std::u16string note;
    };
    // A refused write and an unanswered write of the second option word each leave their own short
    // note, and no lock question follows.
    for (const Case& c : {Case{FaultAction::Fail, u"t3"}, Case{FaultAction::Silent, u"t2"}}) {
        sim::TargetConfig config;
        config.faults = {On(0x32, c.action, 1)};  // the second option word
        StartRz510(config);
        job_.options[0] = 0;
        EXPECT_EQ(Update(Pattern(300)), ResultLockFailed);
        EXPECT_EQ(boxes_.Texts(), std::vector<std::u16string>{c.note}) << "and no lock question after it";
        EXPECT_FALSE(target_->Protected());
        // A port sees three restarts, an adapter two, because the final restart comes after the
        // adapter is released.
        EXPECT_EQ(FinishesSeen(IsAdapter() ? 2u : 3u), IsAdapter() ? 2u : 3u) << "the final restart is tried";
        TearDown();
        boxes_.Clear();
    }
}

TEST_P(LoaderJob, NoTargetAndASlowRestart) {
    sim::TargetConfig silent;
    silent.silent = true;
    StartRz510(silent);
    EXPECT_EQ(Update(Pattern(10)), ResultNoDevice);
    TearDown();

    // A chip that is not back in its boot ROM when the next pass pings it.
    sim::TargetConfig slow;
    // The chip takes 60 seconds to come back from its restart, so the second pass's ping goes
    // unanswered. Only the first pass's restart is seen.
    slow.restartDelayMs = 60000;
    StartRz510(slow);
    job_.options[0] = 1;
    EXPECT_EQ(Update(Pattern(10)), ResultNoDevice);
    EXPECT_EQ(FinishesSeen(1u), 1u);
}

INSTANTIATE_TEST_SUITE_P(Flows, LoaderJob, kAllLinkKinds, KindName);

TEST(LoaderLockQuestion, InChinese) {
    testsupport::TempDir dir;
    const auto previous = std::filesystem::current_path();
    // The working directory is switched to a temporary one, so the Setting.ini written next is the
    // one the library reads.
    std::filesystem::current_path(dir.Path());
    std::ofstream("Setting.ini") << "[Setting]\nLanguage=1\n";
    MessageBoxes boxes;
    sim::TargetConfig config;
    config.part = "RZ-510";
    sim::VirtualTarget target(config);
    ASSERT_TRUE(target.Ok()) << target.Error();
    std::vector<uint8_t> image(64, 0x22);
    // Unlike the fixture, this drives a serial port job directly at 9600 and 57600, with the
    // RZ-510's row index.
    testsupport::PortJob port(target.PortPath(), kRz510, image, 9600, 57600);
    EXPECT_EQ(UpdateMCU(&port.job), ResultPass);
    // The lock question appears in the language Setting.ini selects.
    EXPECT_EQ(boxes.Texts(), std::vector<std::u16string>{u"DUT当前处于解锁状态，您要上锁吗？"});
    // The previous working directory is restored for the tests that follow.
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace flows
