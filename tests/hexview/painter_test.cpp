// What the hex view paints, checked on a recording surface with fixed metrics.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "app/hexview/hex_geometry.h"
#include "app/hexview/hex_painter.h"
#include "platform/ui/recording_surface.h"

using namespace hexview;

namespace {

// Every font measures 8 pixels wide and 14 high, the same as the layout's charWidth and
// lineHeight. So painted positions line up with the geometry.
ui::FontMetrics FixedMetrics(const ui::Font&) { return ui::FontMetrics{8, 14, 11, 8}; }

struct Scene {
    std::vector<uint8_t> data;
    HexGeometry geometry;
    HexColors colors;
    PaintInput input;

    // The default client holds ten 14-pixel rows plus 10 pixels. Bytes count up from 0x30, so byte
    // i is 0x30 + i; byte 16, for example, is 0x40, printed as @.
    Scene(size_t length, ui::Size client = {600, 10 + 14 * 10}) : data(length) {
        std::iota(data.begin(), data.end(), uint8_t(0x30));
        LayoutInput in;
        in.client = client;
        in.charWidth = 8;
        in.lineHeight = 14;
        in.addressDigits = 6;
        in.showAddress = true;
        in.showChars = true;
        in.length = uint32_t(length);
        geometry = CalcGeometry(in);
        colors.sysHighlight = ui::Rgb(0, 120, 215);
        colors.sysHighlightText = ui::Rgb(255, 255, 255);
        colors.sysButtonFace = ui::Rgb(240, 240, 240);
        colors.sysWindowText = ui::Rgb(0, 0, 0);
        input.geometry = &geometry;
        input.colors = &colors;
        input.data = data.data();
        input.length = uint32_t(length);
        input.addressDigits = 6;
        input.showAddress = true;
        input.showChars = true;
    }

    // Without a rectangle, the whole 600 by 150 client is painted.
    ui::RecordingSurface Paint(std::optional<ui::Rect> rect = {}) {
        ui::RecordingSurface s(rect.value_or(ui::Rect{0, 0, 600, 150}), FixedMetrics);
        PaintHexView(s, input);
        return s;
    }
};

// Texts are told apart by their left edge. In these tests addresses start at x 5, hex at 5 + 53
// and characters at 5 + 53 + 381.
std::vector<ui::PaintOp> TextsInColumn(const ui::RecordingSurface& s, int x) {
    std::vector<ui::PaintOp> out;
    for (const auto& op : s.Texts())
        if (op.rect.left == x) out.push_back(op);
    return out;
}

}  // namespace

// Twenty bytes make one full row of 16 and a row of 4, bytes 0x40 to 0x43. The full row's hex is
// 16 * 3 - 1 = 47 characters.
TEST(Painting, TwentyBytesShowTwoRows) {
    Scene scene(20);
    const auto s = scene.Paint();
    const auto addresses = TextsInColumn(s, 5);
    ASSERT_EQ(addresses.size(), 2u);
    EXPECT_EQ(addresses[0].text, "000000");
    EXPECT_EQ(addresses[1].text, "000010");
    EXPECT_TRUE(addresses[1].opaque);
    EXPECT_EQ(addresses[1].rect.top, 5 + 14);
    const auto hex = TextsInColumn(s, 5 + 53);
    ASSERT_EQ(hex.size(), 2u);
    EXPECT_EQ(hex[0].text.size(), 47u);
    EXPECT_EQ(hex[1].text, "40 41 42 43");  // 4 bytes, 11 characters
    EXPECT_FALSE(hex[1].opaque);
    EXPECT_EQ(hex[1].color, scene.colors.hexText);
    const auto chars = TextsInColumn(s, 5 + 53 + 381);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[1].text, "@ABC");
}

// With no data, a single windowBack fill covers the whole rectangle and no text is drawn.
TEST(Painting, NoDataOnlyTheBackground) {
    for (size_t length : {size_t(0)}) {
        Scene scene(length);
        scene.input.data = nullptr;
        const auto s = scene.Paint();
        EXPECT_EQ(s.TextCallCount(), 0u);
        ASSERT_EQ(s.Fills().size(), 1u);
        EXPECT_EQ(s.Fills()[0].color, scene.colors.windowBack);
        EXPECT_EQ(s.Fills()[0].rect, (ui::Rect{0, 0, 600, 150}));
    }
}

// 16 << 20 bytes is 16 MiB. Top row 500000 starts at byte 8,000,000, inside the buffer, so both
// scenes paint ten full rows.
TEST(Painting, CostDoesNotGrowWithTheBuffer) {
    Scene small(1024), large(16u << 20);
    large.input.topRow = 500000;
    // 10 rows shown: 3 texts per row whatever the size.
    EXPECT_EQ(small.Paint().TextCallCount(), 30u);
    EXPECT_EQ(large.Paint().TextCallCount(), 30u);
}

TEST(Painting, OnlyRowsThePaintRectangleTouches) {
    Scene scene(4096);
    // Rows start at y 5 + 14 * r, so the rectangle from 63 to 78 touches row 4 (61 to 75) and row
    // 5 (75 to 89). Only those two addresses, 0x40 and 0x50, are painted.
    const auto s = scene.Paint(ui::Rect{0, 5 + 14 * 4 + 2, 600, 5 + 14 * 5 + 3});  // rows 4 and 5
    const auto addresses = TextsInColumn(s, 5);
    ASSERT_EQ(addresses.size(), 2u);
    EXPECT_EQ(addresses[0].text, "000040");
    EXPECT_EQ(addresses[1].text, "000050");
}

TEST(Painting, ClipIsTheTextAreaWidenedByTwo) {
    Scene scene(64);
    const auto s = scene.Paint();
    // Every text gets this same clip, whatever its column.
    for (const auto& op : s.Texts()) EXPECT_EQ(op.clip, (ui::Rect{3, 5, 597, 145}));
}

TEST(Painting, AddressesFollowTheTopRow) {
    Scene scene(4096);
    // Row 3 starts at byte 48, that is 0x30.
    scene.input.topRow = 3;
    const auto addresses = TextsInColumn(scene.Paint(), 5);
    ASSERT_FALSE(addresses.empty());
    EXPECT_EQ(addresses[0].text, "000030");
}

struct SelectionPaintCase {
    const char* what;
    bool focus;
    uint32_t selStart, selEnd;
    std::vector<std::string> selectedTexts;  // one per row with a selected part
};

class SelectionPainting : public ::testing::TestWithParam<SelectionPaintCase> {};

// A text counts as selected when drawn in the selection text colour: highlight text with focus, or
// window text on button face without. There must be one such background fill per row with a
// selected part. Bytes 14 to 17 cross the end of row 0, so they give two runs.
TEST_P(SelectionPainting, RunsAndColours) {
    const auto& c = GetParam();
    Scene scene(64);
    scene.input.focus = c.focus;
    scene.input.selStart = c.selStart;
    scene.input.selEnd = c.selEnd;
    const auto s = scene.Paint();
    const ui::Color text = c.focus ? scene.colors.sysHighlightText : scene.colors.sysWindowText;
    const ui::Color back = c.focus ? scene.colors.sysHighlight : scene.colors.sysButtonFace;
    std::vector<std::string> selected;
    for (const auto& op : s.Texts())
        if (op.color == text) selected.push_back(op.text);
    EXPECT_EQ(selected, c.selectedTexts) << c.what;
    size_t backs = 0;
    for (const auto& op : s.Fills())
        if (op.color == back) ++backs;
    EXPECT_EQ(backs, c.selectedTexts.size()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SelectionPainting,
    ::testing::Values(SelectionPaintCase{"with focus", true, 1, 2, {"31 32"}},
                      SelectionPaintCase{"without focus, still shown", false, 1, 2, {"31 32"}},
                      SelectionPaintCase{"over a row end",
                                         true,
                                         14,
                                         17,
                                         {"3E 3F", "40 41"}},
                      SelectionPaintCase{"none", true, kNone, kNone, {}}));

// Row 0 starts at y 5. The box runs from y 6, one pixel below, to 19, the top of row 1.
TEST(Painting, SelectionBoxCoversBothDigitsAndStartsBelowTheRowTop) {
    Scene scene(64);
    scene.input.focus = true;
    scene.input.selStart = scene.input.selEnd = 2;
    const auto s = scene.Paint();
    bool found = false;
    for (const auto& op : s.Fills()) {
        if (op.color != scene.colors.sysHighlight) continue;
        found = true;
        // Byte 2 is characters 6 and 7: from x 58 + 48 to one pixel past the low digit.
        EXPECT_EQ(op.rect, (ui::Rect{58 + 48, 6, 58 + 64 + 1, 19}));
    }
    EXPECT_TRUE(found);
}
