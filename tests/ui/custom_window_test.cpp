// Custom-drawn windows: events reach the handlers, timers by id, private
// messages, the caret, scroll bars, key state and painting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/custom_window.h"
#include "platform/ui/test_driver.h"

namespace uit = ui::test;

namespace {

// Probe records every event it receives. Handlers append text lines to log, new sizes to sizes and
// timer ids to timers, and paints counts OnPaint calls, so tests compare what happened against an
// expected list.
class Probe : public ui::CustomWindow {
public:
    // Destroy runs in the destructor body, before the members below are destroyed.
    ~Probe() override { Destroy(); }

    // Painting fills the whole client area and draws exactly one opaque text, which
    // PaintingRecordedAndOnScreen expects to find in the recorded paint.
    void OnPaint(ui::PaintSurface& s) override {
        ++paints;
        s.FillRect(ClientRect(), ui::Rgb(10, 20, 30));
        s.DrawTextOpaque({2, 2}, "probe", ui::Rgb(255, 255, 255), ui::Rgb(0, 0, 0));
    }
    void OnSize(ui::Size size) override { sizes.push_back(size); }
    void OnSetFocus() override { log.push_back("focus"); }
    void OnKillFocus() override { log.push_back("unfocus"); }
    // Shift and Control are read through IsKeyDown while the key event is being handled, and that
    // is how the log shows modifiers. Returning true marks the key as handled, so no OnChar
    // follows Q. Other keys return false and may still produce a character.
    bool OnKeyDown(ui::Key key) override {
        log.push_back("key " + std::to_string(uint32_t(key)) + (IsKeyDown(ui::Key::Shift) ? " shift" : "") +
                      (IsKeyDown(ui::Key::Control) ? " ctrl" : ""));
        return key == ui::LetterKey('Q');  // Q is used up: no character follows
    }
    void OnChar(char32_t ch) override { log.push_back("char " + std::to_string(uint32_t(ch))); }
    void OnLButtonDown(ui::Point p) override { log.push_back("down " + Pt(p)); }
    void OnLButtonUp(ui::Point p) override { log.push_back("up " + Pt(p)); }
    void OnLButtonDblClk(ui::Point p) override { log.push_back("dbl " + Pt(p)); }
    void OnMouseMove(ui::Point p, bool held) override { log.push_back(std::string(held ? "drag " : "move ") + Pt(p)); }
    void OnMouseWheel(int delta) override { log.push_back("wheel " + std::to_string(delta)); }
    void OnVScroll(ui::ScrollCode code, int pos) override {
        log.push_back("vscroll " + std::to_string(int(code)) + " " + std::to_string(pos));
    }
    void OnTimer(uint32_t id) override { timers.push_back(id); }
    void OnPrivateMessage(uint32_t m, intptr_t param) override {
        log.push_back("private " + std::to_string(m) + " " + std::to_string(param));
    }

    // Formats a point as "x,y" for the log lines.
    static std::string Pt(ui::Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

    int paints = 0;
    std::vector<ui::Size> sizes;
    std::vector<std::string> log;
    std::vector<uint32_t> timers;
};

// Fixture: each test gets a shown 200 by 100 window that holds the focus. The log is emptied at
// the end of setup, so focus events from setup are not counted.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(probe.CreateTopLevel(u"probe", {200, 100}));
        ASSERT_TRUE(uit::ShowAndActivate(probe));
        probe.SetFocus();
        // Focus may arrive after SetFocus returns, so setup waits for it instead of checking at
        // once.
        ASSERT_TRUE(uit::WaitUntil([this] { return probe.HasFocus(); }));
        probe.log.clear();
    }
    Probe probe;
};

// The size asked for at creation is the client size. OnSize has already been called once by then,
// and a resize reports the new size through it.
TEST_F(WindowTest, ClientSizeAndResize) {
    EXPECT_EQ(probe.ClientSize(), (ui::Size{200, 100}));
    ASSERT_FALSE(probe.sizes.empty());
    uit::ResizeClient(probe, {320, 150});
    EXPECT_EQ(probe.ClientSize(), (ui::Size{320, 150}));
    EXPECT_EQ(probe.sizes.back(), (ui::Size{320, 150}));
}

// Showing the vertical bar narrows the client area, and OnSize hears the narrower size. The scroll
// info sets a maximum of 99 and position 5, which are read back from the bar.
TEST_F(WindowTest, ScrollBarsTakeTheirRoomFromTheClientArea) {
    probe.ShowScrollBar(ui::ScrollBar::Vertical, true);
    EXPECT_LT(probe.ClientSize().width, 200);
    EXPECT_EQ(probe.sizes.back(), probe.ClientSize());
    probe.SetScrollInfo(ui::ScrollBar::Vertical, {0, 99, 10, 5, true});
    auto bar = uit::ScrollBarOf(probe, ui::ScrollBar::Vertical);
    EXPECT_TRUE(bar.visible);
    EXPECT_TRUE(bar.enabled);
    EXPECT_EQ(bar.info.max, 99);
    EXPECT_EQ(bar.info.pos, 5);
    uit::ClickScrollBar(probe, ui::ScrollBar::Vertical, ui::ScrollCode::LineDown);
    uit::ClickScrollBar(probe, ui::ScrollBar::Vertical, ui::ScrollCode::PageUp);
    uit::DragScrollThumb(probe, ui::ScrollBar::Vertical, 42);
    // Clicks report the position the scroll would reach: a line down from 5 gives 6. The bar
    // itself stays at 5, so the page up also starts from 5, falls below the minimum and reports 0.
    // A thumb drag reports ThumbTrack and ThumbPosition at 42, then EndScroll with 0.
    const std::vector<std::string> expected = {
        "vscroll " + std::to_string(int(ui::ScrollCode::LineDown)) + " 6",
        "vscroll " + std::to_string(int(ui::ScrollCode::PageUp)) + " 0",
        "vscroll " + std::to_string(int(ui::ScrollCode::ThumbTrack)) + " 42",
        "vscroll " + std::to_string(int(ui::ScrollCode::ThumbPosition)) + " 42",
        "vscroll " + std::to_string(int(ui::ScrollCode::EndScroll)) + " 0"};
    EXPECT_EQ(probe.log, expected);
    // The window alone moves its bar: nobody set a new position.
    EXPECT_EQ(uit::ScrollBarOf(probe, ui::ScrollBar::Vertical).info.pos, 5);
    // Not needed and asked to stay: shown but disabled.
    probe.SetScrollInfo(ui::ScrollBar::Vertical, {0, 9, 10, 0, true});
    bar = uit::ScrollBarOf(probe, ui::ScrollBar::Vertical);
    EXPECT_TRUE(bar.visible);
    EXPECT_FALSE(bar.enabled);
    probe.ShowScrollBar(ui::ScrollBar::Vertical, false);
    // Hiding the bar gives the full 200 by 100 client area back.
    EXPECT_EQ(probe.ClientSize(), (ui::Size{200, 100}));
}

// Keys log their numbers: Left is 37, C is 67, Q is 81 and A is 65. Ctrl+C produces character 3. Q
// produces no character because OnKeyDown returned true for it. Typing "a" gives key 65 and then
// character 97.
TEST_F(WindowTest, KeysCharactersAndKeyState) {
    uit::SendKey(probe, ui::Key::Left, ui::ModShift);
    uit::SendKey(probe, ui::LetterKey('C'), ui::ModCtrl);
    uit::SendKey(probe, ui::LetterKey('Q'), ui::ModNone, U'q');
    uit::TypeText(probe, U"a");
    const std::vector<std::string> expected = {"key 37 shift", "key 67 ctrl", "char 3", "key 81", "key 65",
                                               "char 97"};
    EXPECT_EQ(probe.log, expected);
    EXPECT_FALSE(probe.IsKeyDown(ui::Key::Shift));  // outside any key event
}

// Tab reaches OnKeyDown like any other key, with Shift shown when it is held, instead of moving
// the focus away.
TEST_F(WindowTest, TabReachesTheWindow) {
    uit::SendKey(probe, ui::Key::Tab);
    uit::SendKey(probe, ui::Key::Tab, ui::ModShift);
    EXPECT_EQ(probe.log, (std::vector<std::string>{"key 9", "key 9 shift"}));
    EXPECT_TRUE(probe.HasFocus());  // the window decides where Tab goes
}

// After a press the button is still down, so the next move logs as a drag. Its point may lie
// outside the 200 by 100 client area, as with -5,150. A move that names the left button is a drag
// too. The wheel delta arrives as given.
TEST_F(WindowTest, MouseEvents) {
    uit::SendMouse(probe, uit::MouseAction::Press, {10, 20});
    uit::SendMouse(probe, uit::MouseAction::Move, {-5, 150});
    uit::SendMouse(probe, uit::MouseAction::Release, {-5, 150});
    uit::SendMouse(probe, uit::MouseAction::Move, {3, 4}, ui::MouseButton::Left);
    uit::SendMouse(probe, uit::MouseAction::DoubleClick, {7, 8});
    uit::SendWheel(probe, -240);
    const std::vector<std::string> expected = {"down 10,20", "drag -5,150", "up -5,150", "drag 3,4", "dbl 7,8",
                                               "wheel -240"};
    EXPECT_EQ(probe.log, expected);
}

// Capture is held only between SetCapture and ReleaseCapture. DragSize is static and must be
// positive.
TEST_F(WindowTest, CaptureIsTheWindowsOwn) {
    EXPECT_FALSE(probe.HasCapture());
    probe.SetCapture();
    EXPECT_TRUE(probe.HasCapture());
    probe.ReleaseCapture();
    EXPECT_FALSE(probe.HasCapture());
    EXPECT_GT(ui::CustomWindow::DragSize().width, 0);
}

// Losing the focus and regaining it each reach the handlers, in that order.
TEST_F(WindowTest, FocusComesAndGoes) {
    uit::TakeFocusAway(probe);
    EXPECT_FALSE(probe.HasFocus());
    probe.SetFocus();
    EXPECT_TRUE(probe.HasFocus());
    EXPECT_EQ(probe.log, (std::vector<std::string>{"unfocus", "focus"}));
}

// Timer ids are chosen by the caller, for example 7 or 0x400. FireTimer triggers a timer directly
// and returns false once that timer is killed. OnTimer records ids in the order they fired.
TEST_F(WindowTest, TimersById) {
    probe.SetTimer(7, 1000000);
    probe.SetTimer(0x400, 1000000);
    EXPECT_TRUE(uit::IsTimerActive(probe, 7));
    EXPECT_TRUE(uit::FireTimer(probe, 0x400));
    EXPECT_TRUE(uit::FireTimer(probe, 7));
    probe.KillTimer(7);
    EXPECT_FALSE(uit::IsTimerActive(probe, 7));
    EXPECT_FALSE(uit::FireTimer(probe, 7));
    EXPECT_EQ(probe.timers, (std::vector<uint32_t>{0x400, 7}));
    probe.KillTimer(0x400);
}

// A short timer ticks on its own. After KillTimer, no further ticks arrive, even when pending
// events are processed.
TEST_F(WindowTest, RealTimersTickOnTheUiThread) {
    probe.SetTimer(3, 5);
    EXPECT_TRUE(uit::WaitUntil([this] { return probe.timers.size() >= 3; }));
    probe.KillTimer(3);
    const size_t ticks = probe.timers.size();
    uit::ProcessEvents();
    EXPECT_EQ(probe.timers.size(), ticks);
}

// Posted messages only queue: nothing runs at post time. ProcessEvents then delivers them in
// posting order, and 0x5400 prints as 21504.
TEST_F(WindowTest, PrivateMessagesComeAfterTheCurrentOneInOrder) {
    probe.PostPrivateMessage(0x5400, 1);
    probe.PostPrivateMessage(0x5400, 2);
    EXPECT_TRUE(probe.log.empty());
    uit::ProcessEvents();
    EXPECT_EQ(probe.log, (std::vector<std::string>{"private 21504 1", "private 21504 2"}));
}

// CreateCaret makes a caret that exists but is hidden. Its rectangle is the position plus the
// size: (20,30) with 8 by 13 gives {20,30,28,43}.
TEST_F(WindowTest, CaretLifecycle) {
    EXPECT_FALSE(uit::Caret(probe).exists);
    probe.CreateCaret(8, 13);
    EXPECT_TRUE(uit::Caret(probe).exists);
    EXPECT_FALSE(uit::Caret(probe).shown);
    probe.SetCaretPos({20, 30});
    probe.ShowCaret();
    auto caret = uit::Caret(probe);
    EXPECT_TRUE(caret.shown);
    EXPECT_EQ(caret.rect, (ui::Rect{20, 30, 28, 43}));
    probe.HideCaret();
    EXPECT_FALSE(uit::Caret(probe).shown);
    probe.DestroyCaret();
    EXPECT_FALSE(uit::Caret(probe).exists);
}

// RecordPaint captures the drawing calls of one OnPaint. Invalidate leads to a later real paint,
// so the test waits for the counter to rise.
TEST_F(WindowTest, PaintingRecordedAndOnScreen) {
    const auto s = uit::RecordPaint(probe);
    ASSERT_EQ(s.Texts().size(), 1u);
    EXPECT_EQ(s.Texts()[0].text, "probe");
    EXPECT_TRUE(s.Texts()[0].opaque);
    const int before = probe.paints;
    probe.Invalidate();
    EXPECT_TRUE(uit::WaitUntil([&] { return probe.paints > before; }));
}

// Destroy drops the timer and the caret together with the window. The same object can then be
// created again with a new size.
TEST(WindowLifetime, DestroyedWindowsForgetTheirState) {
    Probe probe;
    ASSERT_TRUE(probe.CreateTopLevel(u"probe", {50, 50}));
    probe.SetTimer(1, 1000);
    probe.CreateCaret(2, 2);
    probe.Destroy();
    EXPECT_FALSE(probe.IsCreated());
    EXPECT_FALSE(uit::IsTimerActive(probe, 1));
    EXPECT_FALSE(uit::Caret(probe).exists);
    probe.Invalidate();  // harmless on a destroyed window
    ASSERT_TRUE(probe.CreateTopLevel(u"again", {60, 60}));
    EXPECT_EQ(probe.ClientSize(), (ui::Size{60, 60}));
}

}  // namespace
