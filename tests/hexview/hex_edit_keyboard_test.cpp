// Keyboard sequences on the hex view: caret moves, Shift selections, typing digits.
#include "tests/hexview/hex_view_fixture.h"

namespace {

// One input step: either a key with its modifiers or, when text is not zero, a typed character
// that the test sends instead of the key.
struct Stroke {
    ui::Key key = ui::Key::Unknown;
    ui::Modifiers mods = ui::ModNone;
    char32_t text = 0;  // a typed character instead of a key
};

Stroke K(ui::Key key, ui::Modifiers mods = ui::ModNone) { return {key, mods, 0}; }
Stroke T(char32_t ch) { return {ui::Key::Unknown, ui::ModNone, ch}; }

struct KeyCase {
    const char* what;
    uint32_t startPos;
    bool startHigh;
    std::vector<Stroke> strokes;
    uint32_t caretPos;
    bool caretHigh;
    uint32_t selStart, selEnd;
};

// Both selection bounds equal kNone when nothing is selected.
constexpr uint32_t kNone = hexview::kNone;

class KeySequences : public HexViewTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeySequences, MoveAndSelect) {
    const auto& c = GetParam();
    Open(Counting(256));
    // Each case starts from a fresh 256-byte counting buffer, with the caret placed directly and
    // no selection.
    view.PlaceCaret(c.startPos, c.startHigh);
    for (const auto& s : c.strokes) {
        if (s.text)
            Type(std::u32string(1, s.text));
        else
            Key(s.key, s.mods);
    }
    EXPECT_EQ(F().caretPos, c.caretPos) << c.what;
    EXPECT_EQ(F().caretHigh, c.caretHigh) << c.what;
    EXPECT_EQ(F().selStart, c.selStart) << c.what;
    EXPECT_EQ(F().selEnd, c.selEnd) << c.what;
}

using ui::Key;
using ui::ModShift;

// Up and Down move 16 bytes and keep the digit, for example 20 to 36. Up from the first row goes
// to byte 0's high digit, and Down from the last row, bytes 240 to 255, goes to byte 255's low
// digit. Three Shift+Right steps end on byte 1's low digit and select bytes 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Table, KeySequences,
    ::testing::Values(
        KeyCase{"right: high to low digit", 0, true, {K(Key::Right)}, 0, false, kNone, kNone},
        KeyCase{"right: low digit to next byte", 0, false, {K(Key::Right)}, 1, true, kNone, kNone},
        KeyCase{"left: low to high digit", 7, false, {K(Key::Left)}, 7, true, kNone, kNone},
        KeyCase{"left: high digit to previous byte", 7, true, {K(Key::Left)}, 6, false, kNone, kNone},
        KeyCase{"left stops at the first digit", 0, true, {K(Key::Left)}, 0, true, kNone, kNone},
        KeyCase{"right stops at the last digit", 255, false, {K(Key::Right)}, 255, false, kNone, kNone},
        KeyCase{"down a row, digit kept", 20, false, {K(Key::Down)}, 36, false, kNone, kNone},
        KeyCase{"up a row", 20, true, {K(Key::Up)}, 4, true, kNone, kNone},
        KeyCase{"up from the first row goes to byte 0, high", 5, false, {K(Key::Up)}, 0, true, kNone, kNone},
        KeyCase{"down from the last row goes to the last byte, low", 250, true, {K(Key::Down)}, 255, false, kNone,
                kNone},
        KeyCase{"home", 100, false, {K(Key::Home)}, 0, true, kNone, kNone},
        KeyCase{"end", 100, true, {K(Key::End)}, 255, false, kNone, kNone},
        KeyCase{"shift+right three times selects bytes 0 and 1",
                0,
                true,
                {K(Key::Right, ModShift), K(Key::Right, ModShift), K(Key::Right, ModShift)},
                1,
                false,
                0,
                1},
        KeyCase{"shift+left selects backwards", 10, true, {K(Key::Left, ModShift), K(Key::Left, ModShift)}, 9, true,
                9, 10},
        KeyCase{"shift+down selects a row", 3, true, {K(Key::Down, ModShift)}, 19, true, 3, 19},
        KeyCase{"shift+end selects to the end", 250, true, {K(Key::End, ModShift)}, 255, false, 250, 255},
        KeyCase{"shift+home selects to the start", 5, true, {K(Key::Home, ModShift)}, 0, true, 0, 5},
        KeyCase{"a move without shift clears the selection",
                0,
                true,
                {K(Key::Right, ModShift), K(Key::Right, ModShift), K(Key::Right)},
                1,
                false,
                kNone,
                kNone},
        KeyCase{"a7 overwrites byte 5 and moves to byte 6", 5, true, {T('a'), T('7')}, 6, true, kNone, kNone},
        // Shift is held for an upper-case letter, so the edit's caret move selects.
        KeyCase{"upper-case hex letter selects from the caret's byte", 3, true, {T('A')}, 3, false, 3, 3}));

// The high digit comes first, then the low, so 'a' then '7' gives 0xA7; the neighbouring bytes and
// the length stay as they were.
TEST_F(HexViewTest, TypingTwoDigitsOverwritesOneByte) {
    Open(Counting(256));
    view.PlaceCaret(5, true);
    Type(U"a7");
    EXPECT_EQ(Byte(5), 0xA7);
    EXPECT_EQ(Byte(4), 0x04);
    EXPECT_EQ(Byte(6), 0x06);
    EXPECT_EQ(changes, 2);  // one notification per digit
    EXPECT_EQ(view.Length(), 256u);
}

// There is no digit after byte 255's low one, so typing replaces its low nibble, 0xFF to 0xF3 and
// then to 0xFC, and the caret does not move.
TEST_F(HexViewTest, TypingOnTheLastLowDigitStaysThere) {
    Open(Counting(256));
    view.PlaceCaret(255, false);
    Type(U"3");
    EXPECT_EQ(Byte(255), 0xF3);
    EXPECT_EQ(F().caretPos, 255u);
    EXPECT_FALSE(F().caretHigh);
    Type(U"c");
    EXPECT_EQ(Byte(255), 0xFC);
}

// Twenty-two digits fill bytes 0 to 10. Upper and lower case give the same values, and byte 11
// keeps its zero.
TEST_F(HexViewTest, EveryHexDigitInBothCases) {
    Open(std::vector<uint8_t>(12, 0));
    view.PlaceCaret(0, true);
    Type(U"0123456789abcdefABCDEF");
    const std::vector<uint8_t> expected = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF, 0x00};
    EXPECT_EQ(Bytes(), expected);
}

// Non-hex letters, a space, a backspace character and the Backspace key neither edit, move the
// caret nor raise a change.
TEST_F(HexViewTest, RefusedCharactersChangeNothing) {
    Open(Counting(64));
    view.PlaceCaret(2, true);
    Type(U"gGx z");
    Type(std::u32string(1, U'\b'));
    Key(ui::Key::Backspace);
    EXPECT_EQ(Bytes(), Counting(64));
    EXPECT_EQ(F().caretPos, 2u);
    EXPECT_TRUE(F().caretHigh);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(view.EditNibble(U'\u0101'));  // above 0xFF
}

// Read-only refuses digits but still allows caret moves and Shift selection: two Shift+Right steps
// from byte 1's high digit select bytes 1 and 2.
TEST_F(HexViewTest, ReadOnlyRefusesTypingButMovesAndSelects) {
    Open(Counting(64));
    view.SetReadOnly(true, true);
    view.PlaceCaret(1, true);
    Type(U"ff");
    EXPECT_EQ(Bytes(), Counting(64));
    EXPECT_EQ(changes, 0);
    Key(ui::Key::Right, ui::ModShift);
    Key(ui::Key::Right, ui::ModShift);
    EXPECT_EQ(F().caretPos, 2u);
    EXPECT_EQ(F().selStart, 1u);
    EXPECT_EQ(F().selEnd, 2u);
}

TEST_F(HexViewTest, PageMovesByTheShownRowsLessOne) {
    Open(Counting(4096), {640, 300});
    // A page is the rows shown less one, counting the partly shown last row, at 16 bytes per row.
    const uint32_t page = uint32_t(F().rows - 1) * 16;
    ASSERT_GT(page, 0u);
    view.PlaceCaret(3, false);
    Key(ui::Key::PageDown);
    EXPECT_EQ(F().caretPos, 3 + page);
    EXPECT_FALSE(F().caretHigh);
    Key(ui::Key::PageDown);
    EXPECT_EQ(F().caretPos, 3 + 2 * page);
    // The caret's row is brought into view.
    EXPECT_LE(F().topRow * 16, F().caretPos);
    EXPECT_LT(F().caretPos, (F().topRow + uint32_t(F().fullRows)) * 16);
    Key(ui::Key::PageUp);
    Key(ui::Key::PageUp);
    Key(ui::Key::PageUp);
    // The third PageUp would go below byte 0, so it stops at byte 0's high digit with the view
    // back at row 0.
    EXPECT_EQ(F().caretPos, 0u);
    EXPECT_TRUE(F().caretHigh);
    EXPECT_EQ(F().topRow, 0u);
}

TEST_F(HexViewTest, DownPastTheLastWholeRowScrollsOneRow) {
    Open(Counting(4096), {640, 300});
    const uint32_t full = uint32_t(F().fullRows);
    // Down from the last whole row lands on a row that is only partly shown, so the view scrolls
    // by exactly one row and the caret stays shown.
    view.PlaceCaret((full - 1) * 16, true);  // column 0 of the last whole row
    Key(ui::Key::Down);
    EXPECT_EQ(F().caretPos, full * 16);
    EXPECT_EQ(F().topRow, 1u);
    EXPECT_TRUE(uit::Caret(view).shown);
}

TEST_F(HexViewTest, CtrlKeysSelectAllWithoutMovingTheCaret) {
    Open(Counting(100));
    view.PlaceCaret(40, false);
    Key(ui::LetterKey('A'), ui::ModCtrl);
    EXPECT_EQ(F().selStart, 0u);
    EXPECT_EQ(F().selEnd, 99u);
    EXPECT_EQ(F().caretPos, 40u);
    EXPECT_EQ(Bytes(), Counting(100));  // the key made no character
}

TEST_F(HexViewTest, NoDataIgnoresEverything) {
    // With no data, every key and character is ignored, no change is raised and no caret is
    // created.
    Open({});
    view.SetData(nullptr, 0);
    Type(U"12");
    Key(ui::Key::Right);
    Key(ui::Key::End);
    EXPECT_EQ(view.Length(), 0u);
    EXPECT_EQ(F().caretPos, 0u);
    EXPECT_FALSE(uit::Caret(view).exists);
    EXPECT_EQ(changes, 0);
}

TEST_F(HexViewTest, SetDataCopiesClearsTheSelectionAndPutsTheCaretFirst) {
    Open(Counting(64));
    Key(ui::Key::End, ui::ModShift);
    ASSERT_TRUE(F().Has());
    std::vector<uint8_t> fresh(8, 0xEE);
    // SetData takes a copy of the data and resets the view: the selection and anchor are cleared
    // and the caret goes to byte 0's high digit.
    view.SetData(fresh.data(), 8);
    fresh[0] = 0;  // the control holds its own copy
    EXPECT_EQ(Byte(0), 0xEE);
    EXPECT_FALSE(F().Has());
    EXPECT_EQ(F().selAnchor, hexview::kNone);
    EXPECT_EQ(F().caretPos, 0u);
    EXPECT_TRUE(F().caretHigh);
}

}  // namespace
