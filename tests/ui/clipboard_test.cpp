// The clipboard: a named binary format next to 8-bit text.
#include <gtest/gtest.h>

#include "platform/ui/clipboard.h"

namespace {

// The 256 bytes hold every value in reverse order, zero and 0xFF included, and must come back
// exact. The text set in the same call is read back separately from the binary format. A format
// name that was never set reads as absent.
TEST(Clipboard, BinaryAndTextTogetherEveryByteValue) {
    std::vector<uint8_t> bytes(256);
    for (int i = 0; i < 256; ++i) bytes[size_t(i)] = uint8_t(255 - i);  // zeros and high bytes alike
    ui::ClipboardContent content;
    content.formats.push_back({"BinaryData", bytes});
    content.text = std::string("00 FF\n");
    ASSERT_TRUE(ui::SetClipboard(content));
    EXPECT_EQ(ui::GetClipboardFormat("BinaryData"), bytes);
    EXPECT_EQ(ui::GetClipboardText(), std::optional<std::string>("00 FF\n"));
    EXPECT_FALSE(ui::GetClipboardFormat("OtherData"));
}

// Each SetClipboard replaces everything on the clipboard: after the second call, the binary format
// from the first is gone. ClearClipboard then leaves no text either.
TEST(Clipboard, NewContentReplacesAllFormats) {
    ui::ClipboardContent first;
    first.formats.push_back({"BinaryData", {1, 2, 3}});
    first.text = "01 02 03\n";
    ui::SetClipboard(first);
    ui::ClipboardContent second;
    second.text = "only text";
    ui::SetClipboard(second);
    EXPECT_FALSE(ui::GetClipboardFormat("BinaryData"));
    EXPECT_EQ(ui::GetClipboardText(), std::optional<std::string>("only text"));
    ui::ClearClipboard();
    EXPECT_FALSE(ui::GetClipboardText());
}

// The text is 8-bit: bytes 0xE9 and 0xFF must come back unchanged. The explicit length 2 keeps the
// string to exactly those two bytes.
TEST(Clipboard, EightBitTextKeepsHighCharacters) {
    ui::ClipboardContent content;
    content.text = std::string("\xE9\xFF", 2);
    ui::SetClipboard(content);
    EXPECT_EQ(ui::GetClipboardText(), content.text);
}

}  // namespace
