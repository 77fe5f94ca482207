// Update Target from the window: the chip programmed and read back, the
// progress bar in the file name's place, the lock question, result texts.
#include <algorithm>
#include <regex>
#include <set>

#include "host/image/check_sum.h"
#include "job_fixture.h"

namespace job_test {
namespace {

const std::string kTime = "   \\[\\d+\\.\\d{3}\"\\]\r\n";
// The question's text as the tests expect to see it in a box.
const std::u16string kLockQuestion = u"DUT is currently Unlock, do you want to Lock ?";

class UpdateJob : public JobWindow {
protected:
    // A failed ASSERT_GE returns only from this helper; the caller goes on.
    void ExpectFlashHolds(const std::vector<uint8_t>& image, const char* what = "") {
        const std::vector<uint8_t> flash = target_->Flash();
        ASSERT_GE(flash.size(), image.size());
        EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin())) << what << ": the image is in flash";
    }
    // True once the target has logged a block event with this index.
    bool HasBlock(uint32_t index) const {
        for (const sim::Event& e : target_->Events())
            if (e.kind == sim::EventKind::Block && e.blockIndex == index) return true;
        return false;
    }
    // Waits until the bar stands in the file name's place showing what the
    // library reported; the positions seen on the way are kept.
    bool WaitForBarAtTheCell() {
        return uit::WaitUntil(
            [&] {
                // Every bar position seen while polling is kept, even on polls that do not pass.
                if (window_->IsControlVisible(IDC_PROGRESS)) positions_.insert(window_->ProgressGetPos(IDC_PROGRESS));
                // Passes only when the bar is shown, the file name is hidden, the library has
                // reported some progress, and the bar shows exactly that value.
                return window_->IsControlVisible(IDC_PROGRESS) && !window_->IsControlVisible(IDC_FILE_NAME) &&
                       ProgressCell() > 0 && window_->ProgressGetPos(IDC_PROGRESS) == ProgressCell();
            },
            kEventTimeoutMs);
    }
    // Bar positions gathered by WaitForBarAtTheCell, checked after the job.
    std::set<int> positions_;
};

TEST_F(UpdateJob, ProgramsABootRomPartWithTheBarShowingProgress) {
    sim::TargetConfig config;
    // The third block's answer is late, and held until the screenshot is taken.
    config.faults = {BlockFault(2, sim::FaultAction::Delay, 2000)};
    StartTarget(config);
    CKelpie_APDlg& w = Open("RZ-310");
    const std::vector<uint8_t> image = Pattern(20000);
    LoadImage(image);

    uit::Click(w, IDC_UPDATE);
    ASSERT_TRUE(uit::WaitUntil([&] { return Text(IDC_UPDATE) == u"Stop"; }, kEventTimeoutMs));
    // While the job runs, every control except the job's own button is off.
    for (int id : {IDC_RE_UPDATE, IDC_DUMP_INFO, IDC_LOAD, IDC_CLEAR_MESSAGE, IDC_EXIT, IDC_PORT, IDC_SERIES, IDC_PART,
                   IDC_AUTO_RELOAD, IDC_ERASE_BY_FILE_SIZE, IDC_EXTERNAL_RESET, IDC_ENABLE_MODIFY})
        EXPECT_FALSE(w.IsControlEnabled(id)) << id;
    EXPECT_TRUE(w.IsControlEnabled(IDC_UPDATE)) << "it stops the job";

    // The delayed block has been sent but not yet answered; holding the target's output keeps it
    // that way until the screenshot is taken.
    ASSERT_TRUE(uit::WaitUntil([&] { return HasBlock(2); }, kEventTimeoutMs));
    target_->SetTransmitHold(true);
    ASSERT_TRUE(WaitForBarAtTheCell()) << ProgressCell();
    // Two accepted blocks are 4096 of 20000 bytes; the bar shows 10 for that.
    EXPECT_EQ(ProgressCell(), 10) << "two blocks of 2048 accepted out of 20000 bytes";
    EXPECT_TRUE(uit::CaptureToPng(w, Screenshot("window_update_progress.png")));
    // Releasing the hold lets the delayed answer and the rest of the job through.
    target_->SetTransmitHold(false);
    ASSERT_TRUE(WaitForIdle());

    EXPECT_TRUE(std::regex_match(Pane(), std::regex("000 - Load File =>Pass" + kTime + "001 - Update Target =>Pass" + kTime)))
        << Pane();
    ExpectFlashHolds(image);
    const std::vector<uint8_t> flash = target_->Flash();
    // Every byte past the image is still 0xFF, the erased value.
    EXPECT_TRUE(std::all_of(flash.begin() + long(image.size()), flash.end(), [](uint8_t b) { return b == 0xFF; }));
    EXPECT_FALSE(target_->Protected()) << "the lock question was answered No";
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kLockQuestion);
    EXPECT_EQ(Boxes()[0].style, ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONQUESTION) << "No has the focus";

    EXPECT_TRUE(positions_.count(10)) << "the bar followed the library";
    EXPECT_EQ(Text(IDC_UPDATE), u"Update Target");
    EXPECT_FALSE(w.IsControlVisible(IDC_PROGRESS));
    EXPECT_TRUE(w.IsControlVisible(IDC_FILE_NAME));
    for (int id : {IDC_UPDATE, IDC_RE_UPDATE, IDC_DUMP_INFO, IDC_LOAD, IDC_CLEAR_MESSAGE, IDC_EXIT, IDC_PORT})
        EXPECT_TRUE(w.IsControlEnabled(id)) << id;
    // After the job, no port handle and no buffer copy remain.
    EXPECT_EQ(w.Job().comHandle, 0);
    EXPECT_EQ(w.Job().buffer, nullptr) << "the copy is gone";
}

TEST_F(UpdateJob, ProgramsTheLoaderPartThroughItsRamLoader) {
    sim::TargetConfig config;
    config.part = "RZ-510";
    // The sixth program frame's answer is late: the bar stands still meanwhile.
    config.faults = {CommandFault(0x01, sim::FaultAction::Delay, 5)};
    config.faults[0].delayMs = 2000;
    StartTarget(config);
    CKelpie_APDlg& w = Open("RZ-510");
    // On this part Dump Info and Repeat Update stay off, both before and after an image is loaded.
    EXPECT_FALSE(w.IsControlEnabled(IDC_DUMP_INFO));
    EXPECT_FALSE(w.IsControlEnabled(IDC_RE_UPDATE)) << "no repeat on the loader path";
    const std::vector<uint8_t> image = Pattern(5000, 3);
    LoadImage(image);
    EXPECT_FALSE(w.IsControlEnabled(IDC_RE_UPDATE));

    uit::Click(w, IDC_UPDATE);
    ASSERT_TRUE(WaitForBarAtTheCell()) << Pane();
    // The bar value reached before the delayed answer comes.
    EXPECT_EQ(ProgressCell(), 15);
    ASSERT_TRUE(WaitForIdle());

    EXPECT_TRUE(std::regex_match(Pane(), std::regex("000 - Load File =>Pass" + kTime + "001 - Update Target =>Pass" + kTime)))
        << Pane();
    ExpectFlashHolds(image);
    // The option words written are the part's defaults, since the test sets none.
    EXPECT_EQ(target_->OptionWords(), (std::vector<uint32_t>{0x00FF5AA5, 0x00FF00FF, 0x00FF00FF})) << "the part's defaults";
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kLockQuestion);
    EXPECT_EQ(Text(IDC_UPDATE), u"Update Target");
    EXPECT_TRUE(w.IsControlEnabled(IDC_UPDATE));
    for (int id : {IDC_DUMP_INFO, IDC_RE_UPDATE, IDC_ERASE_BY_FILE_SIZE, IDC_EXTERNAL_RESET})
        EXPECT_FALSE(w.IsControlEnabled(id)) << id << ": the loader path has no use for it";
}

TEST_F(UpdateJob, TheLockQuestionAnsweredOnScreen) {
    // Each answer runs on a fresh target and window, made by TearDown and SetUp at the end of the
    // loop.
    for (bool yes : {false, true}) {
        StartTarget();
        CKelpie_APDlg& w = Open("RZ-310");
        const std::vector<uint8_t> image = Pattern(3000);
        LoadImage(image);
        AnswerLockQuestion(yes);
        RunJob(IDC_UPDATE);
        EXPECT_NE(Pane().find("001 - Update Target =>Pass"), std::string::npos) << Pane();
        EXPECT_EQ(target_->Protected(), yes);
        ExpectFlashHolds(image, yes ? "Yes" : "No");
        // The question comes once in both cases; after Yes, the one relock event below is the
        // target being locked.
        ASSERT_EQ(Boxes().size(), 1u) << "a locked target is not asked again";
        EXPECT_EQ(Boxes()[0].text, kLockQuestion);
        size_t relocks = 0;
        for (const sim::Event& e : target_->Events()) relocks += e.kind == sim::EventKind::Relocked;
        EXPECT_EQ(relocks, yes ? 1u : 0u);
        (void)w;
        TearDown();
        SetUp();
    }
}

TEST_F(UpdateJob, TheOptionWordNotesOfTheLoaderComeUpAsBoxes) {
    sim::TargetConfig config;
    config.part = "RZ-510";
    // Command 0x32 fails on its second use.
    config.faults = {CommandFault(0x32, sim::FaultAction::Fail, 1)};  // the second option word
    StartTarget(config);
    Open("RZ-510");
    LoadImage(Pattern(300));
    RunJob(IDC_UPDATE);
    // The failed option word ends the job as a Write OR error.
    EXPECT_NE(Pane().find("001 - Update Target =>Write OR error"), std::string::npos) << Pane();
    ASSERT_EQ(Boxes().size(), 1u);
    // The box carries the library's note for the failure, with only an OK button.
    EXPECT_EQ(Boxes()[0].text, u"t3");
    EXPECT_EQ(Boxes()[0].style, ui::MB_OK);
}

TEST_F(UpdateJob, FailuresPrintTheirText) {
    struct Case {
        const char* what;
        sim::TargetConfig config;
        std::string text;
        bool lock = false;
    };
    // Builds a default config that carries only the given faults.
    auto with = [](std::vector<sim::Fault> faults) {
        sim::TargetConfig c;
        c.faults = std::move(faults);
        return c;
    };
    sim::TargetConfig otherCustomer;
    otherCustomer.customerId = 9;
    sim::TargetConfig otherDevice;
    otherDevice.deviceId = 0xBEEF;
    const Case cases[] = {
        {"another customer", otherCustomer, "CustomerID error"},
        {"another device", otherDevice, "DeviceID error"},
        {"the erase refused", with({CommandFault(0x01, sim::FaultAction::Fail)}), "Erase error"},
        {"the reset configuration refused", with({CommandFault(0x05, sim::FaultAction::Fail)}), "Register error"},
        {"a block refused", with({BlockFault(1, sim::FaultAction::Fail)}), "Program error"},
        {"the lock refused", with({CommandFault(0x03, sim::FaultAction::Fail)}), "Write OR error", true},
    };
    // Each case gets a fresh target and window, made by TearDown and SetUp at the end of the loop.
    for (const Case& c : cases) {
        StartTarget(c.config);
        CKelpie_APDlg& w = Open("RZ-310");
        LoadImage(Pattern(5000));
        AnswerLockQuestion(c.lock);
        RunJob(IDC_UPDATE);
        EXPECT_TRUE(std::regex_match(Pane(), std::regex("000 - Load File =>Pass" + kTime + "001 - Update Target =>" + c.text + kTime)))
            << c.what << "\n" << Pane();
        EXPECT_EQ(Text(IDC_UPDATE), u"Update Target") << c.what;
        // After a failure, the other job buttons come back on.
        EXPECT_TRUE(w.IsControlEnabled(IDC_RE_UPDATE)) << c.what;
        EXPECT_TRUE(w.IsControlEnabled(IDC_DUMP_INFO)) << c.what;
        TearDown();
        SetUp();
    }
}

TEST_F(UpdateJob, TheJobProgramsTheBufferWithItsEdits) {
    StartTarget();
    CKelpie_APDlg& w = Open("RZ-310");
    std::vector<uint8_t> image = Pattern(1000);
    LoadImage(image);
    uit::Click(w, IDC_ENABLE_MODIFY);
    ASSERT_TRUE(uit::ShowAndActivate(w.HexView()));
    // Typing two hex digits over the first byte sets it to 0xAB.
    uit::TypeText(w.HexView(), U"AB");  // the first byte, typed over
    ASSERT_EQ(w.HexView().Data()[0], 0xAB);
    // The expected image gets the same edit, so the flash check below compares against the edited
    // bytes.
    image[0] = 0xAB;
    // The sum shown is of what will be programmed, from the first key on.
    char sum[8];
    // The checksum of the edited image as four uppercase hex digits, the way the window shows it.
    std::snprintf(sum, sizeof sum, "%04X", unsigned(kelpie::CheckSum(image)));
    EXPECT_EQ(Utf8(Text(IDC_CHECK_SUM)), sum);
    // Typing over a byte leaves the size at 1000.
    EXPECT_EQ(Utf8(Text(IDC_FILE_SIZE)), "1000");
    RunJob(IDC_UPDATE);
    ExpectFlashHolds(image);
}

TEST_F(UpdateJob, AutoReloadPicksUpARebuiltFile) {
    StartTarget();
    CKelpie_APDlg& w = Open("RZ-310");
    const std::string file = LoadImage(Pattern(4000, 1));
    uit::Click(w, IDC_AUTO_RELOAD);
    ASSERT_TRUE(w.AutoReload());
    const std::vector<uint8_t> rebuilt = Pattern(4500, 2);
    // The file is rewritten on disk after it was loaded, with 4500 different bytes.
    testsupport::WriteFile(file, std::string(rebuilt.begin(), rebuilt.end()));

    RunJob(IDC_UPDATE);
    // The reload adds its own line, 001, before the update's 002.
    EXPECT_TRUE(std::regex_match(Pane(), std::regex("000 - Load File =>Pass" + kTime + "001 - Auto Reload Code =>Pass" +
                                                    kTime + "002 - Update Target =>Pass" + kTime)))
        << Pane();
    ExpectFlashHolds(rebuilt);
    EXPECT_EQ(Text(IDC_FILE_SIZE), u"4500");
    // After the reload, the buffer still holds a single file.
    EXPECT_EQ(w.State(), BufferState::OneFile);

    // A file that has gone: the reload's message, and no job.
    std::remove(file.c_str());
    const uint32_t sessions = target_->SessionCount();
    RunJob(IDC_UPDATE);
    // The reload's line may end in its time stamp or still be open when it is read; the pattern
    // accepts either.
    EXPECT_TRUE(PaneEndsWith("003 - Auto Reload Code =>Open file error   [")
                || std::regex_search(Pane(), std::regex("003 - Auto Reload Code =>Open file error" + kTime + "$")))
        << Pane();
    // No job line follows, so nothing reached the target.
    EXPECT_EQ(Pane().find("004 - "), std::string::npos) << "nothing runs";
    EXPECT_EQ(target_->SessionCount(), sessions);
    // The buffer keeps the rebuilt image from before.
    EXPECT_EQ(Text(IDC_FILE_SIZE), u"4500") << "the buffer stays as it was";
    EXPECT_TRUE(w.IsControlEnabled(IDC_UPDATE));
    EXPECT_EQ(Text(IDC_UPDATE), u"Update Target");
}

// A rebuild that left a broken HEX file: the reload refuses it with a box
// saying where and why, and nothing is programmed from it.
TEST_F(UpdateJob, AutoReloadOfABrokenHexFileSaysWhyAndRunsNothing) {
    StartTarget();
    CKelpie_APDlg& w = Open("RZ-310");
    const std::string good = ":0300000001020CEE\r\n:00000001FF\r\n";
    // The valid HEX text is loaded under the name fw.hex; the window shows its size as 3.
    const std::string file = LoadImage(std::vector<uint8_t>(good.begin(), good.end()), "fw.hex");
    uit::Click(w, IDC_AUTO_RELOAD);
    testsupport::WriteFile(file, ":0300000001020CEE\r\n:1000030000");  // cut short
    const uint32_t sessions = target_->SessionCount();

    RunJob(IDC_UPDATE);
    EXPECT_TRUE(std::regex_search(Pane(), std::regex("001 - Auto Reload Code =>HEX file error" + kTime + "$")))
        << Pane();
    const std::vector<Box> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The box gives the file's path and, on a second line, the failing line and the reason.
    EXPECT_EQ(boxes[0].text, platform::Utf8ToUtf16(file) + u"\nline 2: truncated record");
    EXPECT_EQ(target_->SessionCount(), sessions) << "nothing runs";
    EXPECT_EQ(Text(IDC_FILE_SIZE), u"3") << "the buffer stays as it was";
    EXPECT_TRUE(w.IsControlEnabled(IDC_UPDATE));
}

}  // namespace
}  // namespace job_test
