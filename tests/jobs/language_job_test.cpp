// The language switched while a job runs: the running job's button still
// reads "Stop", in the new language, and nothing starts a second job.
#include <regex>

#include "job_fixture.h"

namespace job_test {
namespace {

const std::string kTime = "   \\[\\d+\\.\\d{3}\"\\]\r\n";

class LanguageDuringJob : public JobWindow {};

TEST_F(LanguageDuringJob, TheRunningButtonStillStops) {
    CKelpie_APDlg& w = OpenOnSilentTarget("RZ-310");

    uit::Click(w, IDC_UPDATE);
    ASSERT_TRUE(uit::WaitUntil([&] { return Text(IDC_UPDATE) == u"Stop"; }, kEventTimeoutMs));
    uit::ChooseMenuItem(w, IDM_CHINESE);
    EXPECT_EQ(Text(IDC_UPDATE), u"停止");
    EXPECT_EQ(Text(IDC_RE_UPDATE), u"重覆更新");
    EXPECT_EQ(Text(IDC_DUMP_INFO), u"读取芯片信息");
    EXPECT_FALSE(w.IsControlEnabled(IDC_RE_UPDATE));
    EXPECT_FALSE(w.IsControlEnabled(IDC_DUMP_INFO));

    // Whatever reaches the other buttons' handlers starts nothing.
    const std::string pane = Pane();
    w.OnBnClickedDumpInfo();
    w.OnBnClickedReUpdate();
    EXPECT_EQ(w.Jobs().RunningButton(), IDC_UPDATE);
    ASSERT_TRUE(uit::WaitUntil([&] { return PaneEndsWith("000 - Update Target =>请将装置重新上电"); }, kEventTimeoutMs))
        << "the prompt now blinks in Chinese\n" << Pane();
    EXPECT_EQ(Pane().find("001"), std::string::npos) << "no second job";
    (void)pane;

    uit::Click(w, IDC_UPDATE);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(std::regex_match(Pane(), std::regex("000 - Update Target =>停止" + kTime))) << Pane();
    EXPECT_EQ(Text(IDC_UPDATE), u"更新芯片");
    EXPECT_TRUE(w.IsControlEnabled(IDC_RE_UPDATE));
    EXPECT_TRUE(w.IsControlEnabled(IDC_DUMP_INFO));
    EXPECT_TRUE(uit::CaptureToPng(w, Screenshot("window_after_job_chinese.png")));
}

// The lock question speaks the window's language, whatever Setting.ini the
// library finds in the current folder.
TEST_F(LanguageDuringJob, TheLockQuestionSpeaksTheWindowsLanguage) {
    StartTarget();
    CKelpie_APDlg& w = Open("RZ-310");
    LoadImage(Pattern(500));
    uit::ChooseMenuItem(w, IDM_CHINESE);
    RunJob(IDC_UPDATE);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, u"DUT当前处于解锁状态，您要上锁吗？");
}

}  // namespace
}  // namespace job_test
