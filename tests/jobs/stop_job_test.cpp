// Stop: while the prompt blinks for a board that does not answer.
#include <regex>

#include "job_fixture.h"

namespace job_test {
namespace {

const std::string kTime = "   \\[\\d+\\.\\d{3}\"\\]\r\n";

class StopJob : public JobWindow {};

TEST_F(StopJob, StopDuringThePromptEndsWithStop) {
    struct Case {
        int button;
        std::string name;
        std::u16string idleText;
    };
    const Case cases[] = {
        {IDC_DUMP_INFO, "Dump Info", u"Dump Info"},
        {IDC_UPDATE, "Update Target", u"Update Target"},
        {IDC_RE_UPDATE, "Repeat Update", u"Repeat Update"},
    };
    for (const Case& c : cases) {
        CKelpie_APDlg& w = OpenOnSilentTarget("RZ-310");

        uit::Click(w, c.button);
        ASSERT_TRUE(uit::WaitUntil([&] { return PaneEndsWith(c.name + " =>Please repower on DUT"); }, kEventTimeoutMs))
            << Pane();
        EXPECT_EQ(Text(c.button), u"Stop");
        uit::Click(w, c.button);
        ASSERT_TRUE(WaitForIdle());
        EXPECT_TRUE(std::regex_match(Pane(), std::regex("000 - " + c.name + " =>Stop" + kTime))) << Pane();
        EXPECT_EQ(Text(c.button), c.idleText);
        EXPECT_EQ(target_->SessionCount(), 0u);
        TearDown();
        SetUp();
    }
}

// Stop while the lock question is up: nothing more reaches the chip (no rate
// switch, no erase), and the pass ends as a stop, not as a failed step.
TEST_F(StopJob, StopAtTheLockQuestionChangesNothing) {
    for (const int button : {IDC_UPDATE, IDC_RE_UPDATE}) {
        SCOPED_TRACE(button);
        StartTarget();
        Open("RZ-310");
        LoadImage(Pattern(3000));
        ClickAtNextBox(button);
        RunJob(button);
        const std::string name = button == IDC_UPDATE ? "Update Target" : "Repeat Update";
        EXPECT_NE(Pane().find(" - " + name + " =>Stop   ["), std::string::npos) << Pane();
        ASSERT_TRUE(target_->WaitForEvent(sim::EventKind::Finished, 20s)) << "the closing bytes";
        EXPECT_FALSE(target_->WaitForEvent(sim::EventKind::Erased, 0ms));
        EXPECT_FALSE(target_->WaitForEvent(sim::EventKind::BaudSwitched, 0ms));
        EXPECT_EQ(target_->Flash()[0], 0xFF);
        TearDown();
        SetUp();
    }
}

TEST_F(StopJob, ThePromptBlinks) {
    sim::TargetConfig silent;
    silent.silent = true;
    StartTarget(silent);
    CKelpie_APDlg& w = Open("RZ-310");
    uit::Click(w, IDC_DUMP_INFO);
    // Shown, taken away, shown again: nothing else ever joins the line.
    for (int blink = 0; blink < 2; ++blink) {
        ASSERT_TRUE(uit::WaitUntil([&] { return Pane() == "000 - Dump Info =>Please repower on DUT"; }, kEventTimeoutMs))
            << Pane();
        ASSERT_TRUE(uit::WaitUntil([&] { return Pane() == "000 - Dump Info =>"; }, kEventTimeoutMs)) << Pane();
    }
    uit::Click(w, IDC_DUMP_INFO);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(std::regex_match(Pane(), std::regex("000 - Dump Info =>Stop" + kTime))) << Pane();
}

TEST_F(StopJob, TheLoaderPathFindsDevicesAndDoesNotStop) {
    CKelpie_APDlg& w = OpenOnSilentTarget("RZ-510");
    uit::Click(w, IDC_UPDATE);
    ASSERT_TRUE(uit::WaitUntil([&] { return Pane() == "000 - Update Target =>Finding Devices"; }, kEventTimeoutMs))
        << Pane();
    uit::Click(w, IDC_UPDATE);  // the library does not look at the stop cell on this path
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(std::regex_match(Pane(), std::regex("000 - Update Target =>Not find device" + kTime))) << Pane();
    EXPECT_EQ(Text(IDC_UPDATE), u"Update Target");
}

}  // namespace
}  // namespace job_test
