// Layout, caret placement, hit tests and scrolling targets of the hex view,
// computed without any window.
#include <gtest/gtest.h>

#include "app/hexview/hex_geometry.h"

using namespace hexview;

namespace {

// The main window's configuration: address of 6 digits, characters, 16 bytes a row.
LayoutInput MainWindowInput(ui::Size client, uint32_t length) {
    // Cells are 8 by 14 pixels. Together with the 5-pixel margin that CalcGeometry leaves on each
    // side, these two values give every expected number below.
    LayoutInput in;
    in.client = client;
    in.charWidth = 8;
    in.lineHeight = 14;
    in.addressDigits = 6;
    in.showAddress = true;
    in.showChars = true;
    in.bytesPerRow = 16;
    in.length = length;
    return in;
}

}  // namespace

struct RowsCase {
    int clientHeight;
    int fullRows, rows, lastRowHeight;
};

class LayoutRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(LayoutRows, RowsFromTextHeight) {
    const auto& c = GetParam();
    // The client is 600 wide, so the text area runs from 5 to 595. Its bottom is the height less 5
    // but never above its top, which keeps a 4-pixel client at {5, 5, 595, 5}.
    const auto g = CalcGeometry(MainWindowInput({600, c.clientHeight}, 4096));
    EXPECT_EQ(g.textRect, (ui::Rect{5, 5, 595, std::max(5, c.clientHeight - 5)}));
    EXPECT_EQ(g.fullRows, c.fullRows);
    EXPECT_EQ(g.rows, c.rows);
    EXPECT_EQ(g.lastRowHeight, c.lastRowHeight);
}

// The text height is the client height less 10. 143 pixels give 10 whole rows and an eleventh row
// 3 pixels high, while an exact multiple, or no height at all, reports a last row of the full 14.
INSTANTIATE_TEST_SUITE_P(Table, LayoutRows,
                         ::testing::Values(RowsCase{10 + 14 * 10, 10, 10, 14},   // exact multiple
                                           RowsCase{10 + 14 * 10 + 3, 10, 11, 3},
                                           RowsCase{10 + 13, 0, 1, 13},
                                           RowsCase{10, 0, 0, 14},            // no text height
                                           RowsCase{4, 0, 0, 14}));           // smaller than the margins

TEST(Layout, ColumnsOfTheMainWindowConfiguration) {
    const auto g = CalcGeometry(MainWindowInput({600, 300}, 4096));
    EXPECT_EQ(g.charWidth, 8);
    EXPECT_EQ(g.lineHeight, 14);
    EXPECT_EQ(g.rowBytes, 16u);
    EXPECT_EQ(g.addrX, 0);
    // Six address digits of 8 pixels plus a 5-pixel gap make 53, which is also where the hex
    // column starts.
    EXPECT_EQ(g.addrWidth, 6 * 8 + 5);
    EXPECT_EQ(g.hexX, 53);
    // Sixteen bytes take 16 × 3 − 1 = 47 cells, because the last byte has no trailing blank.
    // Adding the 5-pixel gap gives 381, so the character column starts at 53 + 381 = 434.
    EXPECT_EQ(g.hexWidth, 47 * 8 + 5);
    EXPECT_EQ(g.charColX, 53 + 47 * 8 + 5);
    EXPECT_EQ(g.charColWidth, 16 * 8);
    EXPECT_EQ(g.contentWidth, g.charColX + g.charColWidth);
}

TEST(Layout, WithoutAddressAndCharacters) {
    LayoutInput in = MainWindowInput({600, 300}, 100);
    in.showAddress = false;
    in.showChars = false;
    const auto g = CalcGeometry(in);
    EXPECT_EQ(g.addrWidth, 0);
    EXPECT_EQ(g.hexX, 0);
    EXPECT_EQ(g.charColX, 0);
    EXPECT_EQ(g.charColWidth, 0);
    // Without the other columns no 5-pixel gap follows the hex column, so the content is just 47
    // cells, 376 pixels.
    EXPECT_EQ(g.contentWidth, 47 * 8);
}

struct AutoRowCase {
    int textWidth;  // width of the text area
    bool showChars;
    uint32_t rowBytes;
};

class AutoRowBytes : public ::testing::TestWithParam<AutoRowCase> {};

TEST_P(AutoRowBytes, FollowTheWidth) {
    const auto& c = GetParam();
    // The client is 10 wider than the wanted text width, so the two 5-pixel margins leave exactly
    // c.textWidth.
    LayoutInput in = MainWindowInput({c.textWidth + 10, 200}, 100);
    in.showAddress = false;
    in.showChars = c.showChars;
    in.autoRowBytes = true;
    // With characters, 10 bytes need 5 + 39 × 8 = 317, which fits in 325, and an eleventh byte
    // needs 5 + 43 × 8 = 349, so 349 gives 11 and 348 stays at 10. Without characters, 168 fits 7
    // bytes and 8 bytes need 23 × 8 = 184.
    EXPECT_EQ(CalcGeometry(in).rowBytes, c.rowBytes);
}

// With characters a byte takes 4 cells (3 for the last); without, 3 (2 for the last).
INSTANTIATE_TEST_SUITE_P(Table, AutoRowBytes,
                         ::testing::Values(AutoRowCase{5 + 4 * 8 * 10, true, 10},
                                           AutoRowCase{5 + 4 * 8 * 10 + 3 * 8, true, 11},
                                           AutoRowCase{5 + 4 * 8 * 10 + 3 * 8 - 1, true, 10},
                                           AutoRowCase{3 * 8 * 7, false, 7},
                                           AutoRowCase{3 * 8 * 7 + 2 * 8, false, 8},
                                           AutoRowCase{3 * 8 * 7 + 2 * 8 - 1, false, 7},
                                           AutoRowCase{3, true, 1},     // negative room
                                           AutoRowCase{0, false, 1}));  // no room: at least one byte

TEST(Layout, ScrollLimits) {
    // 20 rows of data, 10 whole rows shown.
    auto g = CalcGeometry(MainWindowInput({600, 10 + 14 * 10}, 20 * 16));
    // The limit is the rows of data less the whole rows shown, 20 − 10 = 10, and it never goes
    // below 0.
    EXPECT_EQ(g.maxTopRow, 10u);
    g = CalcGeometry(MainWindowInput({600, 10 + 14 * 10}, 20 * 16 - 1));  // a part row still counts
    EXPECT_EQ(g.maxTopRow, 10u);
    g = CalcGeometry(MainWindowInput({600, 10 + 14 * 10}, 10 * 16));  // all rows fit
    EXPECT_EQ(g.maxTopRow, 0u);
    // Content wider than the text area scrolls horizontally by the difference.
    g = CalcGeometry(MainWindowInput({300, 200}, 100));
    // The content is 434 + 128 = 562 pixels against a 290-pixel text area, a horizontal limit of
    // 272.
    EXPECT_EQ(g.maxHorzScroll, uint32_t(g.contentWidth - 290));
    g = CalcGeometry(MainWindowInput({1000, 200}, 100));
    EXPECT_EQ(g.maxHorzScroll, 0u);
}

struct CaretCase {
    const char* what;
    uint32_t topRow, horzScroll, offset;
    bool high, focus;
    bool visible;
    ui::Rect rect;
};

class CaretPlacementTable : public ::testing::TestWithParam<CaretCase> {};

TEST_P(CaretPlacementTable, Places) {
    const auto& c = GetParam();
    // 10 whole rows and a last row of 3 pixels; 600 wide.
    const auto g = CalcGeometry(MainWindowInput({600, 10 + 14 * 10 + 3}, 4096));
    // The caret is one cell, 8 pixels wide and 14 tall, starting one pixel below its row's top.
    // Byte 17, in row 1 and column 1, therefore starts at x 58 + 24 = 82 and y 5 + 14 + 1 = 20.
    const auto p = PlaceCaretIn(g, c.topRow, c.horzScroll, c.offset, c.high, c.focus);
    EXPECT_EQ(p.visible, c.visible) << c.what;
    // On the partly shown last row the caret's height is cut to that row's 3 pixels, 146 + 3 =
    // 149. A scroll of 100 puts byte 0 at 58 − 100, wholly left of the text area, so that caret is
    // not visible.
    if (c.visible) {
        EXPECT_EQ(p.rect, c.rect) << c.what;
    }
}

// hexX is 53; x = 5 + 53 + (3 × column + digit) × 8, y = 5 + 1 + row × 14.
INSTANTIATE_TEST_SUITE_P(
    Table, CaretPlacementTable,
    ::testing::Values(CaretCase{"byte 0 high", 0, 0, 0, true, true, true, {58, 6, 66, 20}},
                      CaretCase{"byte 0 low", 0, 0, 0, false, true, true, {66, 6, 74, 20}},
                      CaretCase{"byte 17 high", 0, 0, 17, true, true, true, {58 + 24, 20, 66 + 24, 34}},
                      CaretCase{"no focus", 0, 0, 0, true, false, false, {}},
                      CaretCase{"above the view", 1, 0, 15, true, true, false, {}},
                      CaretCase{"last, partly shown row", 0, 0, 10 * 16, true, true, true, {58, 146, 66, 149}},
                      CaretCase{"below the view", 0, 0, 11 * 16, true, true, false, {}},
                      CaretCase{"scrolled left of the text area", 0, 100, 0, true, true, false, {}},
                      CaretCase{"cut at the left edge", 0, 56, 0, true, true, true, {3, 6, 10, 20}}));

struct HitCase {
    const char* what;
    ui::Point point;
    uint32_t length;
    uint32_t offset;
    bool high;
};

class HitTestTable : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTestTable, NearestCaretPosition) {
    const auto& c = GetParam();
    // A 150-pixel client holds exactly 10 whole rows, so the last shown row starts at byte 144.
    const auto g = CalcGeometry(MainWindowInput({600, 10 + 14 * 10}, c.length));
    const auto pos = HitTestIn(g, 0, 0, c.length, c.point);
    EXPECT_EQ(pos.offset, c.offset) << c.what;
    // Each digit cell splits at its middle. x 62 lies 4 pixels into byte 0's high digit and goes
    // to its low digit, and x 78 is in the right half of the blank after byte 0, so it goes to
    // byte 1. With only 18 bytes, the point at byte 21's place clamps to byte 17's low digit.
    EXPECT_EQ(pos.high, c.high) << c.what;
}

// Hex column starts at x = 58; each byte is 24 pixels (3 cells of 8).
INSTANTIATE_TEST_SUITE_P(
    Table, HitTestTable,
    ::testing::Values(HitCase{"first digit", {58, 10}, 4096, 0, true},
                      HitCase{"left half of the low digit goes to it", {66, 10}, 4096, 0, false},
                      HitCase{"right half of the first digit goes on", {62, 10}, 4096, 0, false},
                      HitCase{"blank, right half: next byte", {78, 10}, 4096, 1, true},
                      HitCase{"second row", {58 + 24 * 3, 5 + 14 + 2}, 4096, 19, true},
                      HitCase{"address column maps to the row's first byte", {10, 5 + 14 + 2}, 4096, 16, true},
                      HitCase{"character column maps to the row's last byte", {560, 10}, 4096, 15, false},
                      HitCase{"above the text goes to row 0", {58, -40}, 4096, 0, true},
                      HitCase{"below the text stays in the last shown row", {58, 500}, 4096, 9 * 16, true},
                      HitCase{"beyond the data: last byte, low digit", {58 + 24 * 5, 5 + 14 + 2}, 18, 17, false}));

struct EnsureCase {
    const char* what;
    uint32_t topRow;
    uint32_t first, last;
    // newTop stays empty when the range is already shown and no scroll is needed.
    std::optional<uint32_t> newTop;
};

class EnsureVisibleTable : public ::testing::TestWithParam<EnsureCase> {};

TEST_P(EnsureVisibleTable, Vertical) {
    const auto& c = GetParam();
    // 10 whole rows, 100 rows of data.
    const auto g = CalcGeometry(MainWindowInput({600, 10 + 14 * 10}, 1600));
    const auto t = EnsureVisibleIn(g, c.topRow, 0, c.first, c.last);
    // Byte 160 is in row 10, the first row past whole rows 0 to 9, so one row of scroll makes it
    // the last whole row. Byte 1000 is in row 62, giving a top of 62 − 9 = 53. Byte 1599 would
    // give 90, which is also the last top row, 100 − 10. A range taller than the view puts its
    // first row, row 6, at the top.
    EXPECT_EQ(t.topRow, c.newTop) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EnsureVisibleTable,
    ::testing::Values(EnsureCase{"inside", 0, 20, 20, std::nullopt},
                      EnsureCase{"above", 5, 20, 20, 1},
                      EnsureCase{"just below, column 1", 0, 161, 161, 1},
                      // The first byte after the whole rows needs the scroll as well.
                      EnsureCase{"just below, column 0", 0, 160, 160, 1},
                      EnsureCase{"far below", 0, 1000, 1000, 53},
                      EnsureCase{"range longer than the view, below", 0, 100, 400, 6},
                      EnsureCase{"range covering the view", 2, 0, 1599, std::nullopt},
                      EnsureCase{"clamped to the last top row", 0, 1599, 1599, 90}));

TEST(EnsureVisible, HorizontalBringsBothDigitsIn) {
    // 300 wide: the text area is 290, the content wider.
    const auto g = CalcGeometry(MainWindowInput({300, 200}, 1600));
    const ui::Rect& t = g.textRect;
    // Byte 15's low digit ends at 5 + 53 + 47 × 8 = 434, beyond 295.
    auto s = EnsureVisibleIn(g, 0, 0, 15, 15);
    ASSERT_TRUE(s.horzScroll);
    // The scroll is the overshoot, 434 − 295 = 139, which just brings the low digit's right edge
    // to the text area's right edge.
    EXPECT_EQ(*s.horzScroll, uint32_t(t.left + 53 + 47 * 8 - t.right));
    // Back at byte 0 from there: its high digit lines up with the left edge.
    s = EnsureVisibleIn(g, 0, *s.horzScroll, 0, 0);
    ASSERT_TRUE(s.horzScroll);
    EXPECT_EQ(*s.horzScroll, 53u);
    // Already visible: no change.
    EXPECT_FALSE(EnsureVisibleIn(g, 0, 0, 2, 2).horzScroll);
}

TEST(RowsToPaint, OnlyRowsTouchingThePaintRectangleWithData) {
    const auto g = CalcGeometry(MainWindowInput({600, 10 + 14 * 10 + 3}, 4096));  // 11 rows
    auto span = RowsToPaint(g, 0, 4096, {0, 0, 600, 163});
    // The end is one past the last row painted, so the partly shown eleventh row is included.
    EXPECT_EQ(span.begin, 0);
    EXPECT_EQ(span.end, 11);
    // Row 3 spans y 47 up to 61, so a one-pixel band at y 47 gives the span 3 to 4.
    span = RowsToPaint(g, 0, 4096, {0, 5 + 14 * 3, 600, 5 + 14 * 3 + 1});  // one pixel line
    EXPECT_EQ(span.begin, 3);
    EXPECT_EQ(span.end, 4);
    // Rows without data are not painted: 20 bytes fill row 0 and four bytes of row 1.
    span = RowsToPaint(g, 0, 20, {0, 0, 600, 163});  // 20 bytes: two rows
    EXPECT_EQ(span.end, 2);
    span = RowsToPaint(g, 0, 0, {0, 0, 600, 163});
    EXPECT_EQ(span.end - span.begin, 0);
}
