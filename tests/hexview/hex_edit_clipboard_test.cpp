// Copy and paste of the hex view through the real clipboard: the text layout
// and the "BinaryData" block, high bytes and zero bytes included.
#include "tests/hexview/hex_view_fixture.h"

#include "app/hexview/hex_text.h"

namespace {

// Puts only the "BinaryData" format on the clipboard, with no text, and fails the test if the
// clipboard refuses it.
void OfferBlock(const std::vector<uint8_t>& block) {
    ui::ClipboardContent content;
    content.formats.push_back({"BinaryData", block});
    ASSERT_TRUE(ui::SetClipboard(content));
}

// PackBinaryData writes a four-byte count, low byte first, followed by the bytes, as the copy of
// 00 01 02 shows: {3, 0, 0, 0, 0, 1, 2}.
std::vector<uint8_t> Block(const std::vector<uint8_t>& bytes) { return hexview::PackBinaryData(bytes); }

TEST_F(HexViewTest, CopyOffersTextAndBinaryData) {
    Open(Counting(256));
    view.PlaceCaret(0, true);
    // Each Shift+Right moves one digit, from byte 0's high digit through 0 low, 1 high, 1 low and
    // 2 high to 2 low. The selection runs from the anchor's byte to the caret's byte.
    Key(ui::Key::Right, ui::ModShift);
    Key(ui::Key::Right, ui::ModShift);
    Key(ui::Key::Right, ui::ModShift);
    Key(ui::Key::Right, ui::ModShift);
    Key(ui::Key::Right, ui::ModShift);  // bytes 0 to 2
    ASSERT_EQ(F().selEnd, 2u);
    Key(ui::LetterKey('C'), ui::ModCtrl);
    EXPECT_EQ(ui::GetClipboardText(), std::optional<std::string>("00 01 02\n"));
    EXPECT_EQ(ui::GetClipboardFormat("BinaryData"), (std::vector<uint8_t>{3, 0, 0, 0, 0, 1, 2}));
}

TEST_F(HexViewTest, CopyKeepsHighAndZeroBytes) {
    std::vector<uint8_t> bytes = {0x00, 0x80, 0xFF, 0x00, 0xC3, 0xA9, 0x7F, 0x00};
    Open(bytes);
    view.SelectAll();
    view.Copy();
    const auto block = ui::GetClipboardFormat("BinaryData");
    ASSERT_TRUE(block);
    EXPECT_EQ(*block, Block(bytes));
    EXPECT_EQ(ui::GetClipboardText(), std::optional<std::string>("00 80 FF 00 C3 A9 7F 00\n"));
}

TEST_F(HexViewTest, CopyUsesTheFirstLineIndentRule) {
    Open(Counting(256));
    view.PlaceCaret(5, true);
    Key(ui::Key::Shift, ui::ModShift);  // the anchor is taken at the first key with Shift
    view.PlaceCaret(40, true);
    // PlaceCaret keeps the anchor taken at byte 5, so this Shift+Right selects from byte 5 up to
    // the caret's byte, 40.
    Key(ui::Key::Right, ui::ModShift);  // 5 .. 40
    ASSERT_EQ(F().selStart, 5u);
    ASSERT_EQ(F().selEnd, 40u);
    view.OnEditCommand(CHexEditBase::ID_EDIT_COPY);
    // The first line is indented three columns for each byte before offset 5 in its row, 15
    // spaces. Lines break at each 16-byte row boundary.
    EXPECT_EQ(ui::GetClipboardText(), std::optional<std::string>("               05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
                                                                 "10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F\n"
                                                                 "20 21 22 23 24 25 26 27 28\n"));
}

TEST_F(HexViewTest, CopyWithoutSelectionLeavesTheClipboard) {
    Open(Counting(16));
    ui::ClipboardContent before;
    before.text = "unchanged";
    ui::SetClipboard(before);
    view.Copy();
    EXPECT_EQ(ui::GetClipboardText(), std::optional<std::string>("unchanged"));
    EXPECT_FALSE(ui::GetClipboardFormat("BinaryData"));
}

// Ten bytes are offered at offset 60 of a 64-byte buffer, but only 60 to 63 are written and the
// length stays 64. The written range is selected, with the caret on its last byte's low digit, and
// the whole paste raises one change.
TEST_F(HexViewTest, PasteIsCutAtTheBuffersEndAndSelected) {
    Open(std::vector<uint8_t>(64, 0xEE));
    OfferBlock(Block(Counting(10, 0x80)));
    view.PlaceCaret(60, true);
    Key(ui::LetterKey('V'), ui::ModCtrl);
    EXPECT_EQ(Byte(59), 0xEE);
    EXPECT_EQ(Byte(60), 0x80);
    EXPECT_EQ(Byte(63), 0x83);
    EXPECT_EQ(view.Length(), 64u);
    EXPECT_EQ(F().selStart, 60u);
    EXPECT_EQ(F().selEnd, 63u);
    EXPECT_EQ(F().caretPos, 63u);
    EXPECT_FALSE(F().caretHigh);
    EXPECT_EQ(changes, 1);
}

// The three-byte block lands at the selection start, 50, not at the caret, and runs past the
// two-byte selection to byte 52.
TEST_F(HexViewTest, PasteGoesToTheSelectionStart) {
    Open(std::vector<uint8_t>(64, 0));
    OfferBlock(Block({1, 2, 3}));
    view.PlaceCaret(50, true);
    Key(ui::Key::Right, ui::ModShift);
    Key(ui::Key::Right, ui::ModShift);  // 50 .. 51
    view.Paste();
    EXPECT_EQ(Byte(50), 1);
    EXPECT_EQ(Byte(52), 3);
    EXPECT_EQ(F().selStart, 50u);
    EXPECT_EQ(F().selEnd, 52u);
}

TEST_F(HexViewTest, PasteDoesNotStopAtZeroBytes) {
    Open(std::vector<uint8_t>(16, 0xEE));
    OfferBlock(Block({0x11, 0x00, 0x00, 0x22, 0x00, 0xFF}));
    view.PlaceCaret(2, true);
    view.Paste();
    const std::vector<uint8_t> expected = {0xEE, 0xEE, 0x11, 0x00, 0x00, 0x22, 0x00, 0xFF,
                                           0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(Bytes(), expected);
}

struct ForeignBlockCase {
    const char* what;
    std::vector<uint8_t> block;
    std::vector<uint8_t> bytesAt4;  // what lands from offset 4
    int changes;
};

class ForeignBlocks : public HexViewTest, public ::testing::WithParamInterface<ForeignBlockCase> {};

// The count decides how many bytes are taken, never more than the block holds after it. A count of
// 100 with three bytes pastes three, and a count of 2 pastes two. A count of 0, or a block shorter
// than four bytes, pastes nothing and raises no change.
TEST_P(ForeignBlocks, PasteOnlyWhatTheBlockHolds) {
    const auto& c = GetParam();
    Open(std::vector<uint8_t>(32, 0xEE));
    OfferBlock(c.block);
    view.PlaceCaret(4, true);
    view.Paste();
    std::vector<uint8_t> expected(32, 0xEE);
    std::copy(c.bytesAt4.begin(), c.bytesAt4.end(), expected.begin() + 4);
    EXPECT_EQ(Bytes(), expected) << c.what;
    EXPECT_EQ(changes, c.changes) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ForeignBlocks,
    ::testing::Values(ForeignBlockCase{"count 0 pastes nothing", {0, 0, 0, 0, 1, 2, 3}, {}, 0},
                      ForeignBlockCase{"count beyond the block", {100, 0, 0, 0, 1, 2, 3}, {1, 2, 3}, 1},
                      ForeignBlockCase{"shorter than a count", {7, 0}, {}, 0},
                      ForeignBlockCase{"count smaller than the block", {2, 0, 0, 0, 1, 2, 3}, {1, 2}, 1}));

// With nothing pasted, the caret stays on byte 0's high digit and no selection is made.
TEST_F(HexViewTest, PasteCountZeroLeavesCaretAndSelection) {
    Open(std::vector<uint8_t>(32, 0));
    OfferBlock({0, 0, 0, 0});
    view.PlaceCaret(0, true);
    view.Paste();
    EXPECT_EQ(F().caretPos, 0u);
    EXPECT_TRUE(F().caretHigh);
    EXPECT_FALSE(F().Has());
}

// Paste reads only the binary block, so hex text on the clipboard is ignored.
TEST_F(HexViewTest, PasteReadsNoText) {
    Open(std::vector<uint8_t>(16, 0));
    ui::ClipboardContent text;
    text.text = "01 02 03\n";
    ui::SetClipboard(text);
    view.Paste();
    EXPECT_EQ(Bytes(), std::vector<uint8_t>(16, 0));
    EXPECT_EQ(changes, 0);
}

TEST_F(HexViewTest, ReadOnlyCopiesButDoesNotPaste) {
    Open(Counting(16));
    view.SetReadOnly(true, true);
    view.SelectAll();
    view.Copy();
    ASSERT_EQ(ui::GetClipboardFormat("BinaryData"), Block(Counting(16)));
    OfferBlock(Block({0xAA}));
    view.PlaceCaret(0, true);
    view.Paste();
    EXPECT_EQ(Bytes(), Counting(16));
    EXPECT_EQ(changes, 0);
}

// SetData puts the caret on byte 0 with no selection, so the paste starts there. All 256 values
// come back in place and end up selected.
TEST_F(HexViewTest, CopyThenPasteRoundTripsEveryByteValue) {
    Open(Counting(256));
    view.SelectAll();
    view.Copy();
    std::vector<uint8_t> zero(256, 0);
    view.SetData(zero.data(), 256);
    view.Paste();
    EXPECT_EQ(Bytes(), Counting(256));
    EXPECT_EQ(F().selStart, 0u);
    EXPECT_EQ(F().selEnd, 255u);
}

// The paste target is the selection's start, byte 0, so topRow is brought back from 100 to 0 to
// show it. Byte 40, past the 40 pasted bytes, keeps its zero.
TEST_F(HexViewTest, PasteScrollsThePastedBytesIntoView) {
    Open(std::vector<uint8_t>(4096, 0));
    OfferBlock(Block(std::vector<uint8_t>(40, 1)));
    view.SelectAll();
    view.SetTopRow(100, true);
    view.Paste();  // goes to the selection's start, far above the rows shown
    EXPECT_EQ(F().selStart, 0u);
    EXPECT_EQ(F().selEnd, 39u);
    EXPECT_EQ(F().topRow, 0u);
    EXPECT_EQ(Byte(39), 1);
    EXPECT_EQ(Byte(40), 0);
}

}  // namespace
