// Mouse on the hex view: clicks, drags, automatic scrolling past the edges, the wheel.
#include "tests/hexview/hex_view_fixture.h"

namespace {

using uit::MouseAction;

// A press and release at the same point is a click. The caret lands on the byte and digit under
// the pointer, and no selection is made. With 16 bytes per row, the cases reach other rows and
// columns: for example, 47 is row 2, column 15, and 100 is row 6, column 4.
TEST_F(HexViewTest, ClickPutsTheCaretOnTheDigitUnderThePointer) {
    Open(Counting(256));
    struct Case {
        uint32_t offset;
        bool high;
    };
    for (Case c : {Case{0, true}, Case{0, false}, Case{17, true}, Case{47, false}, Case{100, true}}) {
        const ui::Point p = PointOf(c.offset, c.high);
        uit::SendMouse(view, MouseAction::Press, p);
        uit::SendMouse(view, MouseAction::Release, p);
        EXPECT_EQ(F().caretPos, c.offset);
        EXPECT_EQ(F().caretHigh, c.high);
        // Has() must stay false after each click, so the release leaves no one-byte selection
        // behind.
        EXPECT_FALSE(F().Has());
    }
}

TEST_F(HexViewTest, HitTestOnAllThreeColumns) {
    Open(Counting(256));
    const auto& f = F();
    // In the hex column the point is 3 * 4 characters in. Each byte takes three characters, two
    // digits and a space, so the point falls on column 4. That is byte 32 + 4 = 36, high digit,
    // one pixel inside the cell.
    const int rowY = f.textRect.top + 2 * f.lineHeight + 2;  // row 2: bytes 32 to 47
    // Address column: the row's first byte.
    EXPECT_EQ(view.HitTest({f.textRect.left + 2, rowY}), (hexview::HexPos{32, true}));
    // Hex column: the digit under the pointer.
    EXPECT_EQ(view.HitTest({f.textRect.left + f.hexX + 3 * 4 * f.charWidth + 1, rowY}), (hexview::HexPos{36, true}));
    // Character column: the row's last byte, low digit.
    EXPECT_EQ(view.HitTest({f.textRect.left + f.charColX + 3, rowY}), (hexview::HexPos{47, false}));
}

// The press takes capture and fixes the anchor at the pressed byte. Each move sets the active end
// at the pointer. selStart and selEnd are the two ends in order, both inclusive, so pressing on 3
// and moving to 20 gives 3 to 20.
TEST_F(HexViewTest, DragSelectsFromThePressToThePointer) {
    Open(Counting(256));
    uit::SendMouse(view, MouseAction::Press, PointOf(3, true));
    uit::SendMouse(view, MouseAction::Move, PointOf(20, true));
    EXPECT_EQ(F().selStart, 3u);
    EXPECT_EQ(F().selEnd, 20u);
    EXPECT_EQ(F().selAnchor, 3u);
    EXPECT_EQ(F().selActive, 20u);
    // Once the pointer passes before the anchor, the ends swap and the range becomes 1 to 3. The
    // caret follows the pointer down to the digit, here the low one of byte 1.
    uit::SendMouse(view, MouseAction::Move, PointOf(1, false));  // back across the anchor
    EXPECT_EQ(F().selStart, 1u);
    EXPECT_EQ(F().selEnd, 3u);
    EXPECT_EQ(F().caretPos, 1u);
    EXPECT_FALSE(F().caretHigh);
    // The release ends the drag and gives up capture, but the range is kept.
    uit::SendMouse(view, MouseAction::Release, PointOf(1, false));
    EXPECT_FALSE(view.HasCapture());
    EXPECT_EQ(F().selEnd, 3u);  // the selection stays
}

// A move of one pixel stays inside dragRect, the rectangle around the press point. So no selection
// starts, even though the press has already taken capture.
TEST_F(HexViewTest, SmallMovesInsideTheDragRectangleSelectNothing) {
    Open(Counting(256));
    const ui::Point p = PointOf(40, true);
    uit::SendMouse(view, MouseAction::Press, p);
    EXPECT_TRUE(view.HasCapture());
    uit::SendMouse(view, MouseAction::Move, {p.x + 1, p.y});
    EXPECT_FALSE(F().Has());
    EXPECT_TRUE(F().dragRect.Contains(p));
}

// Without a press there is neither capture nor anchor, so a move over byte 50 changes nothing.
TEST_F(HexViewTest, MovesWithoutTheButtonSelectNothing) {
    Open(Counting(256));
    uit::SendMouse(view, MouseAction::Move, PointOf(50, true));
    EXPECT_FALSE(F().Has());
}

// The events come in the order the platform sends a double-click: press, release, double-click,
// release. The result is a one-byte selection, start and end both 33, with the caret on it.
TEST_F(HexViewTest, DoubleClickSelectsTheByte) {
    Open(Counting(256));
    const ui::Point p = PointOf(33, false);
    uit::SendMouse(view, MouseAction::Press, p);
    uit::SendMouse(view, MouseAction::Release, p);
    uit::SendMouse(view, MouseAction::DoubleClick, p);
    uit::SendMouse(view, MouseAction::Release, p);
    EXPECT_EQ(F().selStart, 33u);
    EXPECT_EQ(F().selEnd, 33u);
    EXPECT_EQ(F().caretPos, 33u);
}

// The caret is first put on byte 9, so that any move of it would show. The right button must
// neither place the caret nor select.
TEST_F(HexViewTest, RightClickChangesNothing) {
    Open(Counting(256));
    view.PlaceCaret(9, false);
    uit::SendMouse(view, MouseAction::Press, PointOf(60, true), ui::MouseButton::Right);
    uit::SendMouse(view, MouseAction::Release, PointOf(60, true), ui::MouseButton::Right);
    EXPECT_EQ(F().caretPos, 9u);
    EXPECT_FALSE(F().Has());
}

struct SpeedCase {
    int distance;  // pixels beyond the bottom edge, counting the first row outside as 1
    int periods;   // timer periods per scrolled row
};

// Runs SpeedGrowsWithTheDistance once for each row of the table below, each time with a fresh
// HexViewTest window.
class DragAutoScroll : public HexViewTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(DragAutoScroll, SpeedGrowsWithTheDistance) {
    const auto& c = GetParam();
    Open(Counting(4096));
    uit::SendMouse(view, MouseAction::Press, PointOf(16, true));
    // With distance 1 the point lies on textRect.bottom itself, which the table counts as the
    // first pixel row outside. The x stays in byte 16's column.
    const ui::Point below{PointOf(16, true).x, F().textRect.bottom - 1 + c.distance};
    uit::SendMouse(view, MouseAction::Move, below);
    ASSERT_TRUE(F().timerActive);
    ASSERT_TRUE(uit::IsTimerActive(view, CHexEditBase::kAutoScrollTimer));
    EXPECT_EQ(F().scrollDir, 1);
    const uint32_t top = F().topRow;
    // Four rows need 4 * periods timer firings. The table's periods are 8 minus the speed d / 5,
    // with any speed above 5 taken as 6. Distance 24 gives speed 4 and 4 periods per row.
    // Distances 30 and 200 both give 6, so 2 periods. Distances 1 and 4 give 0, so 8 periods.
    for (int i = 0; i < 4 * c.periods; ++i) ASSERT_TRUE(uit::FireTimer(view, CHexEditBase::kAutoScrollTimer));
    EXPECT_EQ(F().topRow, top + 4) << c.distance << " pixels beyond";
    // The selection follows the rows that come into view.
    EXPECT_EQ(F().selStart, 16u);
    // While the start stays at the pressed byte, the end must reach at least the first byte of the
    // last visible row, (topRow + rows - 1) * 16.
    EXPECT_GE(F().selEnd, (F().topRow + uint32_t(F().rows) - 1) * 16);
}

// distance d = beyond edge + 1; speed d / 5 (above 5 counts as 6); 7 - speed ticks between steps.
INSTANTIATE_TEST_SUITE_P(Table, DragAutoScroll,
                         ::testing::Values(SpeedCase{1, 8}, SpeedCase{4, 8}, SpeedCase{5, 7}, SpeedCase{14, 6},
                                           SpeedCase{24, 4}, SpeedCase{29, 3}, SpeedCase{30, 2}, SpeedCase{200, 2}));

// The view starts at top row 10, so byte 162 is in the first visible row. Forty pixels above the
// text scroll upward at 2 periods per row, the rate the table gives for large distances, so 6
// firings move the top row from 10 to 7.
TEST_F(HexViewTest, DragAboveScrollsUpAndBackInsideStops) {
    Open(Counting(4096));
    view.SetTopRow(10, true);
    const ui::Point inside = PointOf(10 * 16 + 2, true);
    uit::SendMouse(view, MouseAction::Press, inside);
    uit::SendMouse(view, MouseAction::Move, {inside.x, F().textRect.top - 40});
    ASSERT_TRUE(F().timerActive);
    EXPECT_EQ(F().scrollDir, -1);
    for (int i = 0; i < 2 * 3; ++i) uit::FireTimer(view, CHexEditBase::kAutoScrollTimer);
    EXPECT_EQ(F().topRow, 7u);
    // The pointer went above the anchor, so the pressed byte, 162, is now the end of the range.
    EXPECT_EQ(F().selEnd, 10u * 16 + 2);
    EXPECT_EQ(F().selStart, 7u * 16 + 2);  // the pointer's column in the top row
    // Moving back over byte 128, in row 1 of the view, kills the timer. The top row stays where
    // the scrolling left it.
    uit::SendMouse(view, MouseAction::Move, PointOf(8 * 16, true));
    EXPECT_FALSE(F().timerActive);
    EXPECT_FALSE(uit::IsTimerActive(view, CHexEditBase::kAutoScrollTimer));
    EXPECT_EQ(F().topRow, 7u);
}

// Releasing the button while the pointer is still below the text must also kill the timer, not
// only moving back inside.
TEST_F(HexViewTest, ReleasingTheButtonStopsTheAutomaticScrolling) {
    Open(Counting(4096));
    uit::SendMouse(view, MouseAction::Press, PointOf(0, true));
    uit::SendMouse(view, MouseAction::Move, {PointOf(0, true).x, F().textRect.bottom + 50});
    ASSERT_TRUE(F().timerActive);
    uit::SendMouse(view, MouseAction::Release, {PointOf(0, true).x, F().textRect.bottom + 50});
    EXPECT_FALSE(F().timerActive);
    EXPECT_FALSE(uit::IsTimerActive(view, CHexEditBase::kAutoScrollTimer));
}

TEST_F(HexViewTest, AutomaticScrollingRunsOnTheWindowsOwnTimer) {
    Open(Counting(4096));
    uit::SendMouse(view, MouseAction::Press, PointOf(0, true));
    uit::SendMouse(view, MouseAction::Move, {PointOf(0, true).x, F().textRect.bottom + 100});
    // The real timer, delivered by the UI thread's loop: wait for its effect.
    EXPECT_TRUE(uit::WaitUntil([this] { return F().topRow >= 3; }, 10000));
    uit::SendMouse(view, MouseAction::Release, {0, 0});
    const uint32_t stopped = F().topRow;
    // Any pending messages are delivered here. The top row must not move, which shows the release
    // killed the timer rather than leaving it running.
    uit::ProcessEvents();
    EXPECT_EQ(F().topRow, stopped);
}

// From top row 0, ten upward firings cannot pass row 0. The range start stops at byte 0, the
// pointer's column in that row.
TEST_F(HexViewTest, AutomaticScrollingStopsAtTheEnds) {
    Open(Counting(4096));
    uit::SendMouse(view, MouseAction::Press, PointOf(0, true));
    uit::SendMouse(view, MouseAction::Move, {PointOf(0, true).x, F().textRect.top - 100});
    for (int i = 0; i < 10; ++i) uit::FireTimer(view, CHexEditBase::kAutoScrollTimer);
    EXPECT_EQ(F().topRow, 0u);
    EXPECT_EQ(F().selStart, 0u);
}

struct WheelCase {
    int delta;
    int rows;  // rows scrolled down (negative: up)
};

class Wheel : public HexViewTest, public ::testing::WithParamInterface<WheelCase> {};

// Each table row gets a fresh fixture, so no remainder from an earlier delta counts. A positive
// delta scrolls up at 120 per row, so 240 gives 2 rows. 60 and -60 give none, and 239 gives one
// row, since the remaining 119 is not rounded up.
TEST_P(Wheel, DeltasToRows) {
    const auto& c = GetParam();
    Open(Counting(4096));
    view.SetTopRow(20, true);
    uit::SendWheel(view, c.delta, PointOf(20 * 16, true));
    EXPECT_EQ(int(F().topRow), 20 + c.rows) << c.delta;
}

INSTANTIATE_TEST_SUITE_P(Table, Wheel,
                         ::testing::Values(WheelCase{120, -1}, WheelCase{240, -2}, WheelCase{60, 0}, WheelCase{-60, 0},
                                           WheelCase{-120, 1}, WheelCase{-360, 3}, WheelCase{239, -1}));

// Touchpads send parts of a notch: they add up to rows; a turn back starts over.
TEST_F(HexViewTest, WheelPartsAddUp) {
    // One view serves all cases. Four parts of -30 make -120, one row down. Seven of -40 make
    // -280, two rows with -40 left over. 239 and 1 make 240, two rows up. In -60, 60, 60 the first
    // 60 turns back, so only the two 60s count, one row up. In -100, 100, -100 each part turns
    // back, so none reaches 120.
    Open(Counting(4096));
    struct Case {
        std::vector<int> deltas;
        int rows;
    };
    const Case cases[] = {
        {{-30, -30, -30, -30}, 1},
        {{-40, -40, -40, -40, -40, -40, -40}, 2},
        {{239, 1}, -2},
        {{-60, 60, 60}, -1},
        {{-100, 100, -100}, 0},
    };
    for (const Case& c : cases) {
        // A touch the other way first: the case's first part then turns back
        // and starts from nothing left over.
        uit::SendWheel(view, c.deltas[0] > 0 ? -1 : 1);
        // The cases share the view, so the top row is set again after the opposite touch and
        // before each case's parts.
        view.SetTopRow(20, true);
        for (int d : c.deltas) uit::SendWheel(view, d, PointOf(20 * 16, true));
        EXPECT_EQ(int(F().topRow), 20 + c.rows) << c.deltas.size();
    }
}

// Six notches up from row 0 stay at row 0. A thousand rows down stop at maxTopRow, which keeps the
// last full page of the 256 rows in view.
TEST_F(HexViewTest, WheelStopsAtBothEnds) {
    Open(Counting(4096));
    uit::SendWheel(view, 120 * 5);
    EXPECT_EQ(F().topRow, 0u);
    uit::SendWheel(view, -120 * 1000);
    EXPECT_EQ(F().topRow, F().maxTopRow);
    EXPECT_EQ(F().maxTopRow, 4096u / 16 - uint32_t(F().fullRows));
}

}  // namespace
