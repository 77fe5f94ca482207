// Dialog units and the line-break bookkeeping of multi-line edits: plain functions.
#include <gtest/gtest.h>

#include "platform/ui/dialog_units.h"
#include "platform/ui/edit_text.h"

namespace {

// One row: base units, a rectangle in dialog units, and the expected pixel rectangle as left, top,
// right and bottom.
struct DluCase {
    ui::DialogBaseUnits base;
    int x, y, w, h;
    ui::Rect pixels;
};

class DialogUnits : public ::testing::TestWithParam<DluCase> {};

// Worked example, first row with base {6,13}: left is 7*6/4 = 10.5, rounded to 11, and top is
// 74*13/8 = 120.25, rounded to 120. Right is (7+50)*6/4 = 85.5, rounded to 86, and bottom is
// (74+14)*13/8 = 143. The far edges come from x+w and y+h, not from the width and height alone.
TEST_P(DialogUnits, ConvertThroughTheAverageCharacter) {
    const auto& c = GetParam();
    EXPECT_EQ(ui::DluRectToPixels(c.x, c.y, c.w, c.h, c.base), c.pixels);
}

// A quarter of the average width across, an eighth of the height down, edges rounded.
INSTANTIATE_TEST_SUITE_P(Table, DialogUnits,
                         ::testing::Values(DluCase{{6, 13}, 7, 74, 50, 14, {11, 120, 86, 143}},
                                           DluCase{{8, 16}, 0, 0, 120, 95, {0, 0, 240, 190}},
                                           DluCase{{7, 15}, 17, 12, 84, 10, {30, 23, 177, 41}},
                                           DluCase{{4, 8}, 3, 5, 1, 1, {3, 5, 4, 6}}));

// Divides a total width by 52 and rounds halves up. 338/52 is 6.5, giving 7; 337/52 is about 6.48,
// giving 6.
TEST(DialogUnits, AverageLetterWidthRoundsHalfUp) {
    EXPECT_EQ(ui::AverageWidthOfLetters(52 * 6), 6);
    EXPECT_EQ(ui::AverageWidthOfLetters(52 * 6 + 26), 7);   // 6.5 rounds up
    EXPECT_EQ(ui::AverageWidthOfLetters(52 * 6 + 25), 6);
}

// One case: a display text with '\n' breaks, a position in it, and the matching position in the
// stored text, where each break is "\r\n".
struct EditPosCase {
    std::u16string display;
    int displayPos;
    int textPos;
};

class EditPositions : public ::testing::TestWithParam<EditPosCase> {};

// Each break before the position adds one in the stored text: in "ab\ncd" display position 3 is
// stored position 4, and in "\n\n" display position 2 is stored position 4.
TEST_P(EditPositions, BothWays) {
    const auto& c = GetParam();
    EXPECT_EQ(ui::DisplayToTextPos(c.display, c.displayPos), c.textPos);
    EXPECT_EQ(ui::TextToDisplayPos(c.display, c.textPos), c.displayPos);
}

INSTANTIATE_TEST_SUITE_P(Table, EditPositions,
                         ::testing::Values(EditPosCase{u"abc", 2, 2}, EditPosCase{u"ab\ncd", 2, 2},
                                           EditPosCase{u"ab\ncd", 3, 4}, EditPosCase{u"ab\ncd", 5, 6},
                                           EditPosCase{u"\n\n", 2, 4}, EditPosCase{u"", 0, 0}));

// ToDisplayText turns "\r\n", a lone '\r' and a lone '\n' each into one '\n', and FromDisplayText
// writes "\r\n" back. A stored position past the end is limited to the display length: 99 in "ab"
// gives 2.
TEST(EditText, LineBreaksBothWays) {
    EXPECT_EQ(ui::ToDisplayText(u"a\r\nb\rc\nd"), u"a\nb\nc\nd");
    EXPECT_EQ(ui::FromDisplayText(u"a\nb"), u"a\r\nb");
    // A position between '\r' and '\n' is the break itself.
    EXPECT_EQ(ui::TextToDisplayPos(u"ab\ncd", 3), 2);
    EXPECT_EQ(ui::TextToDisplayPos(u"ab", 99), 2);
}

}  // namespace
