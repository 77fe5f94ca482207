// The station view: many sockets from the window, each a virtual target on a
// pseudo-terminal of its own, each socket's board on a thread of its own.
#include <algorithm>
#include <set>

#include "app/station/station_dlg.h"
#include "host/texts/added_text.h"
#include "host/texts/station_text.h"
#include "job_fixture.h"
#include "kept_records.h"

namespace job_test {
namespace {

class StationView : public JobWindow {
protected:
    // The targets are silenced and every socket stopped, and the test waits until none runs,
    // before the base TearDown takes the window away; the vectors are then emptied so that a later
    // SetUp in the same test starts with no targets.
    void TearDown() override {
        if (window_ && window_->StationView()) {
            for (auto& target : targets_) target->SetSilent(true);
            window_->StationView()->Sockets().StopAll();
            uit::WaitUntil([&] { return !window_->StationView()->Running(); }, kJobTimeoutMs);
        }
        JobWindow::TearDown();
        // The announcements go before the targets whose port paths they name.
        announcements_.clear();
        targets_.clear();
    }

    // Virtual targets announced like target_, one per config.
    void StartTargets(const std::vector<sim::TargetConfig>& configs) {
        for (const sim::TargetConfig& config : configs) {
            // A failed ASSERT here returns only from this helper, so the calling test goes on
            // after the failure is recorded.
            targets_.push_back(std::make_unique<sim::VirtualTarget>(config));
            ASSERT_TRUE(targets_.back()->Ok()) << targets_.back()->Error();
            announcements_.push_back(std::make_unique<sim::PortAnnouncement>(targets_.back()->PortPath(), config.part));
            ASSERT_TRUE(announcements_.back()->Ok());
        }
    }
    // n default configs, one for each socket.
    std::vector<sim::TargetConfig> Plain(size_t n) const { return std::vector<sim::TargetConfig>(n); }
    // Joins the targets' port paths with '|' in targets_ order, for example "a|b|c"; with no
    // targets it gives an empty string, which means no sockets.
    std::string Ports() const {
        std::string line;
        for (const auto& t : targets_) line += (line.empty() ? "" : "|") + t->PortPath();
        return line;
    }

    // The window with every target ticked as a socket, its image loaded, the
    // station view opened from the window menu.
    CStationDlg& OpenStation(const std::vector<uint8_t>& image, const std::string& extra = {}) {
        // opened_ lives on the fixture object and is not reset by TearDown or SetUp, so each
        // opening in a looping test writes to its own line0.db, line1.db and so on, and Kept(db_)
        // sees only that opening's records.
        db_ = dir_.File("line" + std::to_string(opened_++) + ".db");  // each opening its own records
        // The settings text names the records file and the sockets; extra is added inside the
        // [Station] section, for example "Repeat=1\n".
        CKelpie_APDlg& w = Open("RZ-310", {}, "[Log]\nTarget=" + db_ + "\n[Station]\nSockets=" + Ports() + "\n" + extra);
        LoadImage(image);
        // The view is opened after the image is loaded, so a run can start at once.
        uit::ChooseMenuItem(w, IDM_STATION_VIEW);
        CStationDlg* station = w.StationView();
        EXPECT_NE(station, nullptr);
        uit::ShowAndActivate(*station);
        return *station;
    }

    // Every tile's words, for a failure's message.
    std::string Describe(CStationDlg& s) {
        // One line for each socket, "port: state / detail / counts", followed by each port that is
        // offered.
        std::string text;
        for (size_t i = 0; i < s.Sockets().Size(); ++i) {
            const TileWords w = Words(s, i);
            text += s.Sockets().Socket(i).Port() + ": " + Utf8(w.state) + " / " + Utf8(w.detail) + " / " + Utf8(w.counts) + "\n";
        }
        for (const SocketOffer& o : s.Offers()) text += "offered " + o.choice.port + "\n";
        return text;
    }
    TileWords Words(CStationDlg& s, size_t i) { return WordsOf(s.Tile(i).Content()); }
    SocketPhase Phase(CStationDlg& s, size_t i) { return s.Tile(i).Content().view.phase; }
    bool AllEnded(CStationDlg& s) {
        return uit::WaitUntil([&] { return !s.Running(); }, kJobTimeoutMs);
    }
    // Compares only the first phases.size() tiles, and passes only when all of them match in the
    // same poll.
    bool WaitForPhases(CStationDlg& s, const std::vector<SocketPhase>& phases) {
        return uit::WaitUntil(
            [&] {
                for (size_t i = 0; i < phases.size(); ++i)
                    if (Phase(s, i) != phases[i]) return false;
                return true;
            },
            kJobTimeoutMs);
    }
    // The target has seen the whole job end (it may lag the host's end), and
    // holds the image.
    bool Programmed(size_t i, const std::vector<uint8_t>& image) {
        // finishes counts the jobs the target has seen end; the wait stops at kEventTimeoutMs.
        if (!targets_[i]->WaitUntil([](const sim::TargetView& v) { return v.finishes >= 1; },
                                    std::chrono::milliseconds(kEventTimeoutMs)))
            return false;
        const std::vector<uint8_t> flash = targets_[i]->Flash();
        // Only the image's length is compared; flash may be longer.
        return flash.size() >= image.size() && std::equal(image.begin(), image.end(), flash.begin());
    }

    // Index i matches socket i when the sockets come from Ports(), because the list keeps this
    // order.
    std::vector<std::unique_ptr<sim::VirtualTarget>> targets_;
    std::vector<std::unique_ptr<sim::PortAnnouncement>> announcements_;
    std::string db_;
    int opened_ = 0;
};

TEST_F(StationView, FourAndEightSocketsEachProgramTheirBoardAndEachBoardIsRecorded) {
    // Each count runs on its own fresh fixture, made by TearDown and SetUp at the end of the loop.
    for (size_t n : {4u, 8u}) {
        SCOPED_TRACE(n);
        // The last socket's board comes late, so the view is seen mid-run
        // with the others done.
        std::vector<sim::TargetConfig> configs = Plain(n);
        // A silent target does not answer, so its socket stays Waiting until SetSilent(false).
        configs.back().silent = true;
        StartTargets(configs);
        const std::vector<uint8_t> image = Pattern(5000);
        CStationDlg& s = OpenStation(image);
        ASSERT_EQ(s.Sockets().Size(), n);
        for (size_t i = 0; i < n; ++i) EXPECT_TRUE(s.IsControlVisible(IDC_ST_TILE_FIRST + int(i)));
        // The tile after the last socket stays hidden.
        EXPECT_FALSE(s.IsControlVisible(IDC_ST_TILE_FIRST + int(n)));
        EXPECT_EQ(Utf8(Words(s, 0).state), "Idle");
        // While the station view is open, the window's own job buttons are off.
        for (int id : {IDC_UPDATE, IDC_RE_UPDATE, IDC_DUMP_INFO}) EXPECT_FALSE(window_->IsControlEnabled(id)) << id;

        uit::Click(s, IDC_ST_START_ALL);
        EXPECT_EQ(Boxes().size(), 1u) << "the lock question, once for the run";
        // The way back to the main window is closed while the run goes on.
        EXPECT_FALSE(s.IsControlEnabled(IDC_ST_MAIN_WINDOW));
        std::vector<SocketPhase> midRun(n, SocketPhase::Pass);
        midRun.back() = SocketPhase::Waiting;
        ASSERT_TRUE(WaitForPhases(s, midRun)) << Describe(s);
        EXPECT_TRUE(uit::CaptureToPng(s, Screenshot("station_" + std::to_string(n) + "_mid_run.png")));
        // The language changes under a running station too.
        uit::ChooseMenuItem(*window_, IDM_CHINESE);
        // Switching the language rewrites the tiles at once, both a passed one and the waiting
        // one, as well as the port list's labels and the tick box's text.
        EXPECT_EQ(Utf8(Words(s, 0).state), "通过");
        EXPECT_EQ(Utf8(Words(s, n - 1).state), "等待电路板");
        EXPECT_EQ(Utf8(s.Tile(0).Content().kind), "虚拟芯片") << "the port list's word";
        EXPECT_EQ(Utf8(s.GetDlgItemText(IDC_ST_TICK_FIRST)), Utf8(s.Offers()[0].label));
        EXPECT_NE(s.Offers()[0].label.find(u"适配器"), std::u16string::npos) << "the port list in Chinese too";
        EXPECT_TRUE(uit::CaptureToPng(s, Screenshot("station_" + std::to_string(n) + "_mid_run_chinese.png")));
        uit::ChooseMenuItem(*window_, IDM_ENGLISH);
        // Letting the last board answer lets the run finish.
        targets_.back()->SetSilent(false);
        ASSERT_TRUE(AllEnded(s));
        // The tiles are redrawn from the sockets before their words are read.
        s.Refresh();
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(Utf8(Words(s, i).state), "Pass") << i;
            EXPECT_EQ(Utf8(Words(s, i).counts), "Passed 1   Failed 0") << i;
            EXPECT_TRUE(Programmed(i, image)) << i;
            EXPECT_FALSE(targets_[i]->Protected()) << "the lock question was answered No";
        }
        // n boards, all passed: for example, 4 boards, Passed 4, Failed 0.
        EXPECT_EQ(Utf8(TotalsLine(s.Totals().Content())), "Boards " + std::to_string(n) + "   Passed " +
                                                               std::to_string(n) + "   Failed 0");
        // n passed out of n boards gives 100.0.
        EXPECT_EQ(Utf8(YieldLine(s.Totals().Content())), "Yield 100.0 %");
        EXPECT_EQ(Boxes().size(), 1u);
        EXPECT_TRUE(uit::CaptureToPng(s, Screenshot("station_" + std::to_string(n) + "_end.png")));

        // Only this opening's records file is read.
        const std::vector<records::Record> kept = Kept(db_);
        EXPECT_EQ(kept.size(), n);
        std::set<std::string> ports;
        for (const records::Record& r : kept) {
            EXPECT_EQ(r.resultName, "ResultPass");
            EXPECT_EQ(r.frontEnd, "Kelpie_AP");
            EXPECT_FALSE(r.station.empty());
            ports.insert(r.port);
        }
        std::set<std::string> expected;
        for (const auto& t : targets_) expected.insert(t->PortPath());
        // The set of recorded ports must equal the set of target ports, so no socket's board is
        // recorded twice or left out.
        EXPECT_EQ(ports, expected) << "one record per board, each with its socket's port";

        // An image loaded meanwhile leaves the window's jobs off until the view closes.
        LoadImage(image);
        // Loading while the view is open still leaves Update off.
        EXPECT_FALSE(window_->IsControlEnabled(IDC_UPDATE));
        uit::Click(s, IDC_ST_MAIN_WINDOW);
        ASSERT_TRUE(uit::WaitUntil([&] { return window_->StationView() == nullptr; }));
        for (int id : {IDC_UPDATE, IDC_RE_UPDATE, IDC_DUMP_INFO}) EXPECT_TRUE(window_->IsControlEnabled(id)) << id;
        // Each count gets a fresh window and fresh targets; opened_ moves on to a new records
        // file.
        TearDown();
        SetUp();
    }
}

TEST_F(StationView, StopAllEndsEverySocketMidRun) {
    std::vector<sim::TargetConfig> configs = Plain(4);
    // The second block (index 1) of every target is held for a minute, so all four sockets stay in
    // Programming.
    for (auto& c : configs) c.faults = {BlockFault(1, sim::FaultAction::Delay, 60000)};
    StartTargets(configs);
    CStationDlg& s = OpenStation(Pattern(5000));
    uit::Click(s, IDC_ST_START_ALL);
    ASSERT_TRUE(WaitForPhases(s, std::vector<SocketPhase>(4, SocketPhase::Programming)));
    s.Refresh();
    // No block has been accepted yet when the tile is read, so it shows 0 %.
    EXPECT_EQ(Utf8(Words(s, 0).state), "Programming 0 %");
    EXPECT_TRUE(uit::CaptureToPng(s, Screenshot("station_programming.png")));
    uit::Click(s, IDC_ST_STOP_ALL);
    // The minute's delay is far beyond the wait, so the run must end without waiting for the
    // blocks.
    ASSERT_TRUE(AllEnded(s)) << "a stop does not wait for the slow blocks";
    s.Refresh();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Phase(s, i), SocketPhase::Stopped) << i;
        // Stopped boards count as neither passed nor failed.
        EXPECT_EQ(Utf8(Words(s, i).counts), "Passed 0   Failed 0") << "a stop is no failed board";
    }
    for (const records::Record& r : Kept(db_)) {
        EXPECT_EQ(r.resultName, "ResultStopped");
        // Block index 1 is recorded as "block 2": records count blocks from one.
        EXPECT_EQ(r.stoppedIn, "block 2");
    }
    // Once the run has ended, the way back to the main window opens again.
    EXPECT_TRUE(s.IsControlEnabled(IDC_ST_MAIN_WINDOW));
}

TEST_F(StationView, ASocketWithoutABoardSaysSoWhileTheOthersFinish) {
    std::vector<sim::TargetConfig> configs = Plain(4);
    // Socket 2's target is silent, so only that tile waits while the other three pass.
    configs[2].silent = true;
    StartTargets(configs);
    CStationDlg& s = OpenStation(Pattern(3000));
    uit::Click(s, IDC_ST_START_ALL);
    ASSERT_TRUE(WaitForPhases(s, {SocketPhase::Pass, SocketPhase::Pass, SocketPhase::Waiting, SocketPhase::Pass}))
        << Describe(s);
    EXPECT_EQ(Utf8(Words(s, 2).state), "Waiting for a board");
    // Clicking a waiting tile stops it, as its detail line says.
    EXPECT_EQ(Utf8(Words(s, 2).detail), "Click to stop");
    // The station counts as running while any socket still waits.
    EXPECT_TRUE(s.Running());
    // Its board arrives late and is programmed like the others.
    targets_[2]->SetSilent(false);
    ASSERT_TRUE(AllEnded(s));
    s.Refresh();
    EXPECT_EQ(Phase(s, 2), SocketPhase::Pass);
    // One record for each of the four boards, the late one included.
    EXPECT_EQ(Kept(db_).size(), 4u);
}

TEST_F(StationView, AFailingBoardKeepsItsReasonInEitherLanguage) {
    std::vector<sim::TargetConfig> configs = Plain(4);
    // Only socket 1 fails; the other three pass.
    configs[1].faults = {CommandFault(0x01, sim::FaultAction::Fail)};  // its erase fails
    StartTargets(configs);
    CStationDlg& s = OpenStation(Pattern(3000));
    uit::Click(s, IDC_ST_START_ALL);
    ASSERT_TRUE(AllEnded(s));
    s.Refresh();
    EXPECT_EQ(Utf8(Words(s, 1).state), "Fail");
    EXPECT_EQ(Utf8(Words(s, 1).detail), "Erase error");
    EXPECT_EQ(Utf8(Words(s, 1).counts), "Passed 0   Failed 1");
    // Three passed out of four boards gives 75.0.
    EXPECT_EQ(Utf8(YieldLine(s.Totals().Content())), "Yield 75.0 %");
    EXPECT_TRUE(uit::CaptureToPng(s, Screenshot("station_failed_board.png")));

    uit::ChooseMenuItem(*window_, IDM_CHINESE);
    EXPECT_EQ(Utf8(Words(s, 1).state), "失败");
    // The Chinese detail is checked against the same result text for the erase failure, not
    // against a copied literal.
    EXPECT_EQ(Utf8(Words(s, 1).detail), Utf8(ResultTextAlways(ResultEraseFailed, JobColumn::Update, 1)));
    EXPECT_EQ(Utf8(Words(s, 0).state), "通过");
    EXPECT_EQ(Utf8(YieldLine(s.Totals().Content())), "良率 75.0 %");
    EXPECT_EQ(Utf8(s.GetWindowText()), "Kelpie - 工位");
    EXPECT_EQ(Utf8(s.GetDlgItemText(IDC_ST_START_ALL)), "全部开始");
    EXPECT_TRUE(uit::CaptureToPng(s, Screenshot("station_failed_board_chinese.png")));

    const std::vector<records::Record> kept = Kept(db_);
    ASSERT_EQ(kept.size(), 4u);
    // Exactly one of the four records holds the erase failure.
    EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [](const auto& r) { return r.resultName == "ResultEraseFailed"; }), 1);

    // Started again for its next board, the socket keeps the reason in sight
    // until that board answers.
    uit::ChooseMenuItem(*window_, IDM_ENGLISH);
    // Its target goes silent, so the restarted socket waits for a board and the tile can be read
    // in that state.
    targets_[1]->SetSilent(true);
    // A press and release on the tile is a click.
    uit::SendMouse(s.Tile(1), uit::MouseAction::Press, {20, 20});
    uit::SendMouse(s.Tile(1), uit::MouseAction::Release, {20, 20});
    // Only socket 1 starts; socket 0 stays idle.
    ASSERT_TRUE(s.Sockets().Socket(1).Running()) << "a click on a tile starts its socket alone";
    EXPECT_FALSE(s.Sockets().Socket(0).Running());
    s.Refresh();
    // While it waits, the state line keeps the last failure and the detail says that a board is
    // awaited.
    EXPECT_EQ(Utf8(Words(s, 1).state), "Fail: Erase error");
    EXPECT_EQ(Utf8(Words(s, 1).detail), "Waiting for a board");
    uit::SendKey(s.Tile(1), ui::Key::Space);
    ASSERT_TRUE(AllEnded(s)) << "Space on the tile stops it";
}

// Nothing loaded is nothing to program (every board would be erased and
// shown as passed); what Dump Info read is asked for once for the run, as
// Update asks, and No starts nothing.
TEST_F(StationView, ARunNeedsAnImageAndAsksBeforeProgrammingADump) {
    StartTargets(Plain(2));
    // The window is opened on target 0's port and with no image loaded.
    CKelpie_APDlg& w = Open("RZ-310", platform::Utf8ToUtf16(targets_[0]->PortPath()),
                            "[Station]\nSockets=" + Ports() + "\n");
    uit::ChooseMenuItem(w, IDM_STATION_VIEW);
    ASSERT_NE(w.StationView(), nullptr);
    uit::Click(*w.StationView(), IDC_ST_START_ALL);
    // With no image, Start All starts nothing and asks nothing; the note says why.
    EXPECT_FALSE(w.StationView()->Running());
    EXPECT_TRUE(Boxes().empty()) << "not even the lock question";
    EXPECT_EQ(Utf8(w.StationView()->GetDlgItemText(IDC_ST_NOTE)), "Load the image in the main window first");

    uit::Click(*w.StationView(), IDC_ST_MAIN_WINDOW);
    ASSERT_TRUE(uit::WaitUntil([&] { return w.StationView() == nullptr; }));
    // Dump Info runs against target 0 and fills the buffer with what the chip holds.
    RunJob(IDC_DUMP_INFO);
    ASSERT_EQ(w.State(), BufferState::DeviceData);
    // Target 1 is a socket only, so its session count shows whether the refused run reached a
    // board.
    const uint32_t sessions = targets_[1]->SessionCount();
    uit::ChooseMenuItem(w, IDM_STATION_VIEW);
    ASSERT_NE(w.StationView(), nullptr);
    CStationDlg& s = *w.StationView();
    uit::Click(s, IDC_ST_START_ALL);
    // The answer to the box here is No, so the run does not start.
    EXPECT_FALSE(s.Running()) << "No starts nothing";
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, AddedTextOf(added::ProgramDeviceData, 0));
    // Yes and No buttons with No as the default and a question icon.
    EXPECT_EQ(Boxes()[0].style, ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONQUESTION);
    EXPECT_EQ(targets_[1]->SessionCount(), sessions) << "nothing reached a board";
    // The note left from the refused run without an image is cleared.
    EXPECT_EQ(Utf8(s.GetDlgItemText(IDC_ST_NOTE)), "");
}

// With Auto Reload ticked a run takes the file as it is on disk when it starts.
TEST_F(StationView, AutoReloadTakesARebuiltFileAtTheStart) {
    StartTargets(Plain(2));
    CStationDlg& s = OpenStation(Pattern(4000, 1));
    // Auto Reload is ticked in the main window while the station view is open.
    uit::Click(*window_, IDC_AUTO_RELOAD);
    ASSERT_TRUE(window_->AutoReload());
    const std::vector<uint8_t> rebuilt = Pattern(4500, 2);
    // The file is rewritten on disk after it was loaded; the run is expected to program this
    // rebuilt content.
    testsupport::WriteFile(dir_.File("image.bin"), std::string(rebuilt.begin(), rebuilt.end()));
    uit::Click(s, IDC_ST_START_ALL);
    ASSERT_TRUE(AllEnded(s));
    // Both sockets' targets hold the rebuilt 4500 bytes, not the 4000 that were loaded.
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(Programmed(i, rebuilt)) << i;

    // A file that has gone: the reload's reason, and no run.
    std::remove(dir_.File("image.bin").c_str());
    // Counting the boxes first shows that the failed reload adds none.
    const size_t boxes = Boxes().size();
    uit::Click(s, IDC_ST_START_ALL);
    EXPECT_FALSE(s.Running());
    // The reload's own reason goes into the note, and no socket starts.
    EXPECT_EQ(Utf8(s.GetDlgItemText(IDC_ST_NOTE)), "Open file error");
    EXPECT_EQ(Boxes().size(), boxes);
}

TEST_F(StationView, RepeatRunsEachSocketOnItsOwnUntilItsBoardFails) {
    std::vector<sim::TargetConfig> configs = Plain(3);
    // A fresh board comes after each finish, so a repeating socket keeps finding a new board.
    for (auto& c : configs) c.freshBoardAfterFinish = true;
    configs[0].faults = {CommandFault(0x01, sim::FaultAction::Fail, 2)};  // its third board's erase fails
    StartTargets(configs);
    // "Repeat=1" goes into the [Station] section and ticks the view's Repeat box.
    CStationDlg& s = OpenStation(Pattern(2100), "Repeat=1\n");
    EXPECT_EQ(s.IsDlgButtonChecked(IDC_ST_REPEAT), ui::BST_CHECKED);
    uit::Click(s, IDC_ST_START_ALL);
    // The failed socket waits for the operator; the others go on board after board.
    ASSERT_TRUE(uit::WaitUntil(
        [&] {
            // Socket 0 stops after its third board fails, while sockets 1 and 2 go on to at least
            // five passes each.
            return !s.Sockets().Socket(0).Running() && s.Sockets().Socket(1).View().passed >= 5 &&
                   s.Sockets().Socket(2).View().passed >= 5;
        },
        kJobTimeoutMs));
    s.Refresh();
    EXPECT_EQ(Utf8(Words(s, 0).state), "Fail");
    // Two passes and then the failure on the third board.
    EXPECT_EQ(Utf8(Words(s, 0).counts), "Passed 2   Failed 1");
    EXPECT_EQ(Boxes().size(), 1u) << "one question for the whole run";
    // The stop ends the repeating sockets 1 and 2.
    uit::Click(s, IDC_ST_STOP_ALL);
    ASSERT_TRUE(AllEnded(s));
    // A click on its tile starts that socket alone, for its next board.
    uit::Click(s, IDC_ST_START_ALL);
    ASSERT_EQ(Boxes().size(), 2u) << "a new run asks again";
    // The counts carry over from the earlier run, so three passes means one more board passed: the
    // target's fault was spent on the earlier third board.
    ASSERT_TRUE(uit::WaitUntil([&] { return s.Sockets().Socket(0).View().passed >= 3; }, kJobTimeoutMs));
}

TEST_F(StationView, TheTickedSocketsAndTheViewComeBackAfterARestart) {
    StartTargets(Plain(3));
    // The window keeps its settings in this file, and the restarted window reads them back from
    // it.
    const std::string settings = dir_.File("Setting.ini");
    Open("RZ-310");
    uit::ChooseMenuItem(*window_, IDM_STATION_VIEW);
    CStationDlg* s = window_->StationView();
    ASSERT_NE(s, nullptr);
    // With no Sockets line, the view opens with no tiles and the note for no sockets.
    EXPECT_EQ(s->Sockets().Size(), 0u);
    EXPECT_EQ(Utf8(s->GetDlgItemText(IDC_ST_NOTE)), Utf8(std::u16string(StationTextOf(station_text::NoSockets, 0))));
    // Tick the third target, then the second, by their boxes: the tiles keep that order.
    for (size_t t : {2u, 1u}) {
        const auto& offers = s->Offers();
        // Each target's tick box is found by its port among the offers, since the offers' order is
        // not that of targets_.
        const auto it = std::find_if(offers.begin(), offers.end(),
                                     [&](const SocketOffer& o) { return o.choice.port == targets_[t]->PortPath(); });
        ASSERT_NE(it, offers.end()) << Describe(*s);
        // The tick boxes are numbered from IDC_ST_TICK_FIRST in the same order as the offers.
        uit::Click(*s, IDC_ST_TICK_FIRST + int(it - offers.begin()));
    }
    // Two ticks make two sockets, in the order they were ticked: target 2 first, then target 1.
    ASSERT_EQ(s->Sockets().Size(), 2u);
    uit::Click(*window_, IDC_EXIT);
    // Exiting and dropping the window leaves the settings as they were on exit.
    window_.reset();

    window_ = std::make_unique<CKelpie_APDlg>(settings);
    ASSERT_TRUE(window_->Create());
    // The view comes back by itself, because the window was closed while it was shown.
    ASSERT_TRUE(uit::WaitUntil([&] { return window_->StationView() != nullptr; }))
        << "the program was left in the station view";
    s = window_->StationView();
    ASSERT_EQ(s->Sockets().Size(), 2u);
    EXPECT_EQ(s->Sockets().Socket(0).Port(), targets_[2]->PortPath());
    EXPECT_EQ(s->Sockets().Socket(1).Port(), targets_[1]->PortPath());
    // Back to the main window: the next start opens it alone.
    uit::Click(*s, IDC_ST_MAIN_WINDOW);
    ASSERT_TRUE(uit::WaitUntil([&] { return window_->StationView() == nullptr; }));
    // Nothing has been loaded since the restart, so Update stays off while Dump Info is on.
    EXPECT_FALSE(window_->IsControlEnabled(IDC_UPDATE)) << "nothing is loaded";
    EXPECT_TRUE(window_->IsControlEnabled(IDC_DUMP_INFO));
    // Leaving the view through the button also records that it is no longer shown, so the next
    // start opens the main window alone.
    EXPECT_FALSE(SettingsFile(settings).StationViewShown());
}

}  // namespace
}  // namespace job_test
