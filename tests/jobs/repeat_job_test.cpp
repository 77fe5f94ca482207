// Repeat Update: board after board until a pass does not pass; the pane
// emptied at the start and at every hundredth line; Clear Message.
#include <regex>

#include "job_fixture.h"

namespace job_test {
namespace {

// Matches the time stamp that closes each pane line: three spaces, a bracket, whole seconds, a
// dot, three decimals, a double quote, a closing bracket and CR LF, for example `   [2.305"]`
// followed by CR LF.
const std::string kTime = "   \\[\\d+\\.\\d{3}\"\\]\r\n";

class RepeatJob : public JobWindow {
protected:
    // Counts the target's events of one kind; each comparison adds 1 on a match and 0 otherwise.
    size_t Count(sim::EventKind kind) const {
        size_t n = 0;
        for (const sim::Event& e : target_->Events()) n += e.kind == kind;
        return n;
    }
};

TEST_F(RepeatJob, BoardAfterBoardUntilAPassFails) {
    sim::TargetConfig config;
    config.freshBoardAfterFinish = true;
    config.faults = {CommandFault(0x01, sim::FaultAction::Fail, 3)};  // the fourth board's erase fails
    StartTarget(config);
    CKelpie_APDlg& w = Open("RZ-310");
    LoadImage(Pattern(5000));

    uit::Click(w, IDC_RE_UPDATE);
    // The button's text turns to Stop once the run is going; Update and Dump Info stay off for the
    // whole run, and this button stays on so that it can stop the run.
    ASSERT_TRUE(uit::WaitUntil([&] { return Text(IDC_RE_UPDATE) == u"Stop"; }, kEventTimeoutMs));
    EXPECT_FALSE(w.IsControlEnabled(IDC_UPDATE));
    EXPECT_FALSE(w.IsControlEnabled(IDC_DUMP_INFO));
    EXPECT_TRUE(w.IsControlEnabled(IDC_RE_UPDATE));
    ASSERT_TRUE(WaitForIdle());

    const std::string line = "Repeat Update =>";
    // The pane holds only the run's four lines, numbered from 000, so the clearing at the start
    // also restarts the line numbers.
    EXPECT_TRUE(std::regex_match(Pane(), std::regex("000 - " + line + "Pass" + kTime + "001 - " + line + "Pass" + kTime +
                                                    "002 - " + line + "Pass" + kTime + "003 - " + line +
                                                    "Erase error" + kTime)))
        << "the load's line went with the pane's clearing at the start\n" << Pane();
    // One count for each line: three passes and the failed fourth.
    EXPECT_EQ(w.MessageCounter(), 4u);
    EXPECT_EQ(Count(sim::EventKind::FreshBoard), 4u) << "a new board after every finish";
    // 5000 bytes in blocks of 2048 make three blocks per board (4096 < 5000 ≤ 6144); the fourth
    // board fails at its erase before it gets any block.
    EXPECT_EQ(Count(sim::EventKind::Block), 3u * 3u) << "three boards of three blocks";
    EXPECT_EQ(Boxes().size(), 1u) << "the run asks once, and its answer holds for every board";
    EXPECT_FALSE(target_->Protected());
    EXPECT_EQ(Text(IDC_RE_UPDATE), u"Repeat Update");
    for (int id : {IDC_UPDATE, IDC_RE_UPDATE, IDC_DUMP_INFO, IDC_LOAD, IDC_CLEAR_MESSAGE, IDC_EXIT})
        EXPECT_TRUE(w.IsControlEnabled(id)) << id;
}

TEST_F(RepeatJob, ThePaneIsEmptiedBeforeLineOneHundred) {
    sim::TargetConfig config;
    config.freshBoardAfterFinish = true;
    config.faults = {CommandFault(0x01, sim::FaultAction::Fail, 101)};
    StartTarget(config);
    CKelpie_APDlg& w = Open("RZ-310");
    LoadImage(Pattern(16));
    RunJob(IDC_RE_UPDATE);
    EXPECT_TRUE(std::regex_match(
        Pane(), std::regex("100 - Repeat Update =>Pass" + kTime + "101 - Repeat Update =>Erase error" + kTime)))
        << Pane();
    EXPECT_EQ(w.MessageCounter(), 102u);
}

TEST_F(RepeatJob, AStopPressedBeforeAPassBeginsIsNotLost) {
    // The second click lands before the worker has even started its pass (the
    // worker waits for this thread to print its line), and still stops it.
    for (int button : {IDC_UPDATE, IDC_RE_UPDATE}) {
        sim::TargetConfig config;
        config.freshBoardAfterFinish = true;
        StartTarget(config);
        CKelpie_APDlg& w = Open("RZ-310");
        LoadImage(Pattern(100));
        // Emptying the pane and resetting the counter leaves room for only the job's own line,
        // numbered 000.
        w.ClearMessages();
        w.ResetMessageCounter();
        uit::Click(w, button);
        uit::Click(w, button);
        ASSERT_TRUE(WaitForIdle());
        const std::string name = button == IDC_UPDATE ? "Update Target" : "Repeat Update";
        EXPECT_TRUE(std::regex_match(Pane(), std::regex("000 - " + name + " =>Stop" + kTime))) << Pane();
        EXPECT_EQ(target_->SessionCount(), 0u) << "the target was never synced";
        // TearDown then SetUp gives the next button a fresh target and window inside this one
        // test.
        TearDown();
        SetUp();
    }
}

TEST_F(RepeatJob, ClearMessageEmptiesThePaneAndCountsFromZero) {
    StartTarget();
    CKelpie_APDlg& w = Open("RZ-310");
    LoadImage(Pattern(100));
    RunJob(IDC_DUMP_INFO);
    // Two lines: the image load and the Dump Info pass.
    ASSERT_EQ(w.MessageCounter(), 2u);
    uit::Click(w, IDC_CLEAR_MESSAGE);
    EXPECT_EQ(Pane(), "");
    EXPECT_EQ(w.MessageCounter(), 0u);
    RunJob(IDC_DUMP_INFO);
    // After Clear Message, numbering starts again at 000.
    EXPECT_TRUE(std::regex_match(Pane(), std::regex("000 - Dump Info =>Pass" + kTime))) << Pane();
}

}  // namespace
}  // namespace job_test
