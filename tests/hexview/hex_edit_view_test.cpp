// The hex view as a window: scroll bars, the caret with and without focus,
// painting through the layer, a screenshot, and its place in a dialog.
#include "tests/hexview/hex_view_fixture.h"

#include "platform/ui/dialog.h"
#include "platform/ui/font.h"
#include "support/font_families.h"

#include <algorithm>
#include <cstdio>

namespace {

// The vertical range runs from 0 to maxTopRow + fullRows - 1, that is, to row 255. With a page of
// fullRows, the thumb's top stops at maxTopRow = 256 - fullRows. At 640 pixels the columns fit, so
// there is no horizontal bar.
TEST_F(HexViewTest, VerticalBarFollowsTheRows) {
    Open(Counting(4096), {640, 300});
    uit::ProcessEvents();  // the bars are set after the message that laid out
    const auto bar = uit::ScrollBarOf(view, ui::ScrollBar::Vertical);
    EXPECT_TRUE(bar.visible);
    EXPECT_TRUE(bar.enabled);
    EXPECT_EQ(bar.info.min, 0);
    EXPECT_EQ(bar.info.max, int(F().maxTopRow) + F().fullRows - 1);
    EXPECT_EQ(bar.info.page, F().fullRows);
    EXPECT_EQ(F().maxTopRow, 256u - uint32_t(F().fullRows));
    EXPECT_FALSE(uit::ScrollBarOf(view, ui::ScrollBar::Horizontal).visible);
}

// After scrolling to row 50, the data is replaced with 40 bytes, three rows, which fit the window.
// The new layout must give maxTopRow 0, pull the top row back to 0 and hide the vertical bar.
TEST_F(HexViewTest, AllRowsFitHidesTheBarAndForcesTheTopRow) {
    Open(Counting(4096), {640, 300});
    uit::ProcessEvents();
    view.SetTopRow(50, true);
    std::vector<uint8_t> few(40, 1);
    view.SetData(few.data(), 40);
    uit::ProcessEvents();
    view.UpdateNow();
    uit::RecordPaint(view);  // painting lays out
    uit::ProcessEvents();
    EXPECT_EQ(F().maxTopRow, 0u);
    EXPECT_EQ(F().topRow, 0u);
    EXPECT_FALSE(uit::ScrollBarOf(view, ui::ScrollBar::Vertical).visible);
}

// LineDown and LineUp move one row; PageDown and PageUp move fullRows rows. From row fullRows, two
// PageUp steps would go below 0, so the second is clamped to row 0. A thumb position becomes the
// top row and is written back as the bar's pos. A position past the end, such as 100000, clamps to
// maxTopRow.
TEST_F(HexViewTest, ScrollBarClicksAndThumb) {
    Open(Counting(4096), {640, 300});
    uit::ProcessEvents();
    uit::ClickScrollBar(view, ui::ScrollBar::Vertical, ui::ScrollCode::LineDown);
    EXPECT_EQ(F().topRow, 1u);
    uit::ClickScrollBar(view, ui::ScrollBar::Vertical, ui::ScrollCode::PageDown);
    EXPECT_EQ(F().topRow, 1u + uint32_t(F().fullRows));
    uit::ClickScrollBar(view, ui::ScrollBar::Vertical, ui::ScrollCode::LineUp);
    EXPECT_EQ(F().topRow, uint32_t(F().fullRows));
    uit::ClickScrollBar(view, ui::ScrollBar::Vertical, ui::ScrollCode::PageUp);
    uit::ClickScrollBar(view, ui::ScrollBar::Vertical, ui::ScrollCode::PageUp);
    EXPECT_EQ(F().topRow, 0u);
    uit::DragScrollThumb(view, ui::ScrollBar::Vertical, 123);
    EXPECT_EQ(F().topRow, 123u);
    EXPECT_EQ(uit::ScrollBarOf(view, ui::ScrollBar::Vertical).info.pos, 123);
    uit::DragScrollThumb(view, ui::ScrollBar::Vertical, 100000);
    EXPECT_EQ(F().topRow, F().maxTopRow);
}

// At 300 pixels the columns do not fit, so a horizontal bar appears, counted in pixels. Its page
// is the text area's width, and a line step is one character width. In this window two pages reach
// maxHorzScroll, and two pages back reach 0.
TEST_F(HexViewTest, NarrowWindowScrollsHorizontally) {
    Open(Counting(4096), {300, 200});
    uit::ProcessEvents();
    const auto bar = uit::ScrollBarOf(view, ui::ScrollBar::Horizontal);
    ASSERT_TRUE(bar.visible);
    EXPECT_GT(F().maxHorzScroll, 0u);
    EXPECT_EQ(bar.info.page, F().textRect.Width());
    uit::ClickScrollBar(view, ui::ScrollBar::Horizontal, ui::ScrollCode::LineDown);
    EXPECT_EQ(F().horzScroll, uint32_t(F().charWidth));
    uit::ClickScrollBar(view, ui::ScrollBar::Horizontal, ui::ScrollCode::PageDown);
    uit::ClickScrollBar(view, ui::ScrollBar::Horizontal, ui::ScrollCode::PageDown);
    EXPECT_EQ(F().horzScroll, F().maxHorzScroll);
    uit::ClickScrollBar(view, ui::ScrollBar::Horizontal, ui::ScrollCode::PageUp);
    uit::ClickScrollBar(view, ui::ScrollBar::Horizontal, ui::ScrollCode::PageUp);
    EXPECT_EQ(F().horzScroll, 0u);
    // The caret's digits are brought into view: the last byte's low digit just
    // inside the right edge, the first byte's high digit at the left edge.
    Key(ui::Key::End);
    const auto& f = F();
    // With 16 bytes per row the hex column is 16 * 3 - 1 = 47 characters, the last being byte 15's
    // low digit. So hexX plus 47 characters, shifted left by the scroll, is that digit's right
    // end.
    const int lowDigitEnd = f.textRect.left + f.hexX - int(f.horzScroll) + 47 * f.charWidth;
    EXPECT_EQ(lowDigitEnd, f.textRect.right);
    Key(ui::Key::Home);
    // Scrolling by exactly hexX puts the hex column's first digit on textRect.left, out past the
    // address column.
    EXPECT_EQ(F().horzScroll, uint32_t(F().hexX));
}

// Byte 17 is row 1, column 1, and its low digit is character 3 * 1 + 1 = 4 of the hex column. The
// caret is one digit cell, starting one pixel below the row's top and one pixel shorter than a
// line. Losing focus destroys the caret, not only hides it. Regaining focus brings it back at the
// same rectangle.
TEST_F(HexViewTest, CaretIsTheDigitCellWithFocusOnly) {
    Open(Counting(256));
    view.PlaceCaret(17, false);
    auto caret = uit::Caret(view);
    ASSERT_TRUE(caret.shown);
    const auto& f = F();
    const int x = f.textRect.left + f.hexX + 4 * f.charWidth;  // byte 1 of row 1, low digit
    const int y = f.textRect.top + 1 + f.lineHeight;
    EXPECT_EQ(caret.rect, (ui::Rect{x, y, x + f.charWidth, y + f.lineHeight - 1}));
    uit::TakeFocusAway(view);
    EXPECT_FALSE(view.HasFocus());
    EXPECT_FALSE(uit::Caret(view).exists);
    EXPECT_FALSE(F().caretCreated);
    view.SetFocus();
    // Focus arrives through the window system, so the test waits for it before looking at the
    // caret.
    ASSERT_TRUE(uit::WaitUntil([this] { return view.HasFocus(); }));
    EXPECT_TRUE(uit::Caret(view).shown);
    EXPECT_EQ(uit::Caret(view).rect, caret.rect);
}

// The caret is on byte 0, row 0. Three notches down put row 3 at the top, taking row 0 out of view
// and destroying the caret. Three notches up bring it back.
TEST_F(HexViewTest, CaretGoesWhenItsRowScrollsOutAndComesBack) {
    Open(Counting(4096));
    view.PlaceCaret(0, true);
    ASSERT_TRUE(uit::Caret(view).shown);
    uit::SendWheel(view, -120 * 3);
    EXPECT_EQ(F().topRow, 3u);
    EXPECT_FALSE(uit::Caret(view).exists);
    uit::SendWheel(view, 120 * 3);
    EXPECT_TRUE(uit::Caret(view).shown);
}

// With an empty buffer there is no byte for the caret, and painting draws no text at all.
TEST_F(HexViewTest, NoCaretWithoutData) {
    Open({});
    EXPECT_FALSE(uit::Caret(view).exists);
    const auto s = uit::RecordPaint(view);
    EXPECT_EQ(s.TextCallCount(), 0u);
}

// Each text starting at textRect.left is an address, one per visible row. Top row 2 starts at byte
// 32, printed with six digits as 000020. Each row paints three texts: address, hex and characters.
TEST_F(HexViewTest, PaintsTheVisibleRowsWithTheRealFont) {
    Open(Counting(4096), {640, 300});
    view.SetTopRow(2, true);
    const auto s = uit::RecordPaint(view);
    std::vector<std::string> addresses;
    for (const auto& op : s.Texts())
        if (op.rect.left == F().textRect.left) addresses.push_back(op.text);
    ASSERT_EQ(int(addresses.size()), F().rows);
    EXPECT_EQ(addresses.front(), "000020");
    EXPECT_EQ(s.TextCallCount(), size_t(3 * F().rows));
}

// The fonts of this machine, whichever they are, by the names fontconfig knows.
// Whether runs of each glyph come out equally wide in the font, as drawn.
bool RunsAreEquallyWide(const ui::Font& font) {
    // Ten zeros set the width every other run must match. The runs mix wide, narrow, punctuation
    // and blank glyphs, where a proportional font differs.
    const int width = ui::TextWidth(font, "0000000000");
    for (const char* run : {"1111111111", "iiiiiiiiii", "WWWWWWWWWW", "..........", "          "})
        if (ui::TextWidth(font, run) != width) return false;
    return true;
}

// Every family is built and measured at the same 20-point size.
ui::Font Sized(const std::string& family) {
    ui::Font font;
    font.family = family;
    font.pointSize = 20;
    return font;
}

TEST_F(HexViewTest, ProportionalFontIsIgnoredFixedPitchTakesEffect) {
    // A proportional family of this machine, found by measuring.
    const std::vector<std::string> families = InstalledFontFamilies();
    // A family whose ten i glyphs draw narrower than its ten W glyphs is proportional by measure.
    const auto found = std::find_if(families.begin(), families.end(), [](const std::string& family) {
        return ui::TextWidth(Sized(family), "iiiiiiiiii") < ui::TextWidth(Sized(family), "WWWWWWWWWW");
    });
    ASSERT_NE(found, families.end()) << "no proportional font installed";
    Open(Counting(256));
    const ui::Font before = view.GetFont();
    const ui::Font proportional = Sized(*found);
    ASSERT_FALSE(ui::IsFixedPitch(proportional)) << *found;
    // The proportional font is refused, and the view keeps the font it had. A fixed-pitch font at
    // 20 points is taken, but it only marks the layout dirty. The next paint redoes the layout,
    // and lineHeight then equals the new font's measured height.
    view.SetFont(proportional, true);
    EXPECT_EQ(view.GetFont(), before);
    ui::Font big = ui::SystemFixedFont();
    big.pointSize = 20;
    ASSERT_TRUE(ui::IsFixedPitch(big)) << big.family;
    view.SetFont(big, true);
    EXPECT_TRUE(F().layoutDirty);
    uit::RecordPaint(view);
    EXPECT_EQ(F().lineHeight, ui::MeasureFont(big).height);
    EXPECT_FALSE(F().layoutDirty);
}

// Fixed pitch is what the glyphs measure, whatever the font says of itself:
// Noto Sans Mono calls itself proportional.
TEST_F(HexViewTest, EveryInstalledFamilyIsJudgedByItsGlyphs) {
    const std::vector<std::string> families = InstalledFontFamilies();
    ASSERT_FALSE(families.empty());
    for (const std::string& family : families) {
        SCOPED_TRACE(family);
        // IsFixedPitch must agree with the glyph measurement for every installed family.
        // SCOPED_TRACE names the family of any failure.
        EXPECT_EQ(ui::IsFixedPitch(Sized(family)), RunsAreEquallyWide(Sized(family)));
    }
}

TEST_F(HexViewTest, ScreenshotOfAPopulatedView) {
    std::vector<uint8_t> bytes(1024);
    const char banner[] = "Kelpie hex view: address, hex and character columns.";
    // Each byte is i * 7 plus its row number i >> 4, so neighbouring rows differ. The banner is
    // copied without its closing zero, starting at byte 32, the start of row 2.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + (i >> 4));
    std::copy(std::begin(banner), std::end(banner) - 1, bytes.begin() + 32);
    Open(bytes, {560, 330});
    // The control's own colours first: each column stands out.
    view.PlaceCaret(36, true);
    // Starting from the caret on byte 36, 26 presses of Shift+Right in all extend a selection
    // while the caret stays shown.
    Key(ui::Key::Right, ui::ModShift);
    for (int i = 0; i < 25; ++i) Key(ui::Key::Right, ui::ModShift);
    uit::ProcessEvents();
    ASSERT_TRUE(uit::Caret(view).shown);
    // The path is the build's KELPIE_SCREENSHOT_DIR joined to the file name at compile time.
    EXPECT_TRUE(uit::CaptureToPng(view, KELPIE_SCREENSHOT_DIR "/hexview.png"));
    // The main window's editable look: white and black.
    view.SetAddressColors(0, 0xFFFFFF);
    view.SetCharColors(0, 0xFFFFFF);
    view.SetHexColors(0, 0xFFFFFF);
    view.SetWindowBack(0xFFFFFF);
    uit::ProcessEvents();
    EXPECT_TRUE(uit::CaptureToPng(view, KELPIE_SCREENSHOT_DIR "/hexview_editable.png"));
    // And the grey, read-only look of a fresh main window, without focus.
    view.SetAddressColors(0, 0xC8C8C8);
    view.SetCharColors(0, 0xC8C8C8);
    view.SetHexColors(0, 0xC8C8C8);
    view.SetWindowBack(0xC8C8C8);
    view.SetReadOnly(true, true);
    // The third shot is taken after focus has gone, so the caret does not exist then.
    uit::TakeFocusAway(view);
    uit::ProcessEvents();
    EXPECT_TRUE(uit::CaptureToPng(view, KELPIE_SCREENSHOT_DIR "/hexview_readonly_unfocused.png"));
}

// The view taking over an edit of a dialog template, as on the main window.
class BufferDialog : public ui::Dialog {
public:
    // Notifications are bound by control id. EN_CHANGE from 1030, the edit the view takes over,
    // counts changes. BN_CLICKED from the 1028 check box switches read-only.
    BufferDialog() : Dialog(HexViewInDialogTemplate()) {
        Bind(1030, ui::EN_CHANGE, &BufferDialog::OnEnChangeHexView);
        Bind(1028, ui::BN_CLICKED, &BufferDialog::OnBnClickedEnableModify);
    }
    static ui::DialogTemplate HexViewInDialogTemplate();
    // SubclassDlgItem makes hexView the window of control 1030. It is then configured as the
    // fixture's Open does, but read-only, with 300 bytes running 0 to 255 and then 0 to 43.
    bool OnInitDialog() override {
        SubclassDlgItem(1030, hexView);
        hexView.SetShowAddress(true);
        hexView.SetAddressDigits(6);
        hexView.SetShowChars(true);
        hexView.SetRowBytes(16, false);
        hexView.SetReadOnly(true, true);
        std::vector<uint8_t> bytes(300);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
        hexView.SetData(bytes.data(), uint32_t(bytes.size()));
        return true;
    }
    void OnEnChangeHexView() { ++changes; }
    // Only a checked box makes the view editable; any other state keeps it read-only.
    void OnBnClickedEnableModify() { hexView.SetReadOnly(IsDlgButtonChecked(1028) != ui::BST_CHECKED, true); }

    CHexEditBase hexView;
    int changes = 0;
};

// Positions and sizes are in dialog units, which the dialog turns into pixels by its font.
ui::DialogTemplate BufferDialog::HexViewInDialogTemplate() {
    ui::DialogTemplate t;
    t.title = u"Code buffer";
    t.width = 420;
    t.height = 172;
    t.controls = {
        {1006, ui::ControlKind::GroupBox, 7, 4, 406, 150, ui::StyleNone, u"Code Buffer"},
        {1030, ui::ControlKind::Edit, 17, 17, 388, 129, ui::StyleBorder | ui::StyleTabStop, u""},
        {1028, ui::ControlKind::CheckBox, 320, 158, 90, 10, ui::StyleTabStop, u"Enable Modify Buffer"},
    };
    return t;
}

// Typing two digits while read-only sends no EN_CHANGE. Once the check box is clicked, typing a
// and b sends one change per digit and writes byte 0's two digits, high then low, giving 0xAB.
TEST(HexViewDialog, TakesOverTheEditAndNotifiesTheDialog) {
    BufferDialog dlg;
    ASSERT_TRUE(dlg.Create());
    ASSERT_TRUE(uit::ShowAndActivate(dlg));
    EXPECT_EQ(dlg.hexView.ControlId(), 1030);
    const ui::Rect place = uit::ControlRect(dlg, 1030);
    // The control's 388 dialog units come out wider than 600 pixels, and the view's client area
    // must fit inside that rectangle.
    EXPECT_GT(place.Width(), 600);  // 388 dialog units
    EXPECT_LE(dlg.hexView.ClientSize().width, place.Width());
    EXPECT_LE(dlg.hexView.ClientSize().height, place.Height());
    dlg.GotoDlgCtrl(1030);
    ASSERT_TRUE(uit::WaitUntil([&] { return dlg.hexView.HasFocus(); }));
    EXPECT_EQ(dlg.FocusedControl(), 1030);
    uit::TypeText(dlg.hexView, U"12");
    EXPECT_EQ(dlg.changes, 0);  // read-only
    uit::Click(dlg, 1028);
    ASSERT_EQ(dlg.IsDlgButtonChecked(1028), ui::BST_CHECKED);
    dlg.GotoDlgCtrl(1030);
    ASSERT_TRUE(uit::WaitUntil([&] { return dlg.hexView.HasFocus(); }));
    uit::TypeText(dlg.hexView, U"ab");
    EXPECT_EQ(dlg.changes, 2);
    EXPECT_EQ(dlg.hexView.Data()[0], 0xAB);
    // Tab leaves the view for the next control that takes it.
    uit::SendKey(dlg.hexView, ui::Key::Tab);
    // Tab lands on 1028, the check box, because the group box between has no StyleTabStop. Leaving
    // the view destroys its caret.
    EXPECT_EQ(dlg.FocusedControl(), 1028);
    EXPECT_FALSE(uit::Caret(dlg.hexView).exists);
    // The caret is placed while the view has no focus; it shows again once focus returns.
    dlg.hexView.PlaceCaret(20, true);
    dlg.GotoDlgCtrl(1030);
    ASSERT_TRUE(uit::WaitUntil([&] { return dlg.hexView.HasFocus(); }));
    uit::ProcessEvents();
    EXPECT_TRUE(uit::CaptureToPng(dlg, KELPIE_SCREENSHOT_DIR "/hexview_in_dialog.png"));
    dlg.Destroy();
    // Destroying the dialog also destroys the subclassed view's window.
    EXPECT_FALSE(dlg.hexView.IsCreated());
}

}  // namespace
