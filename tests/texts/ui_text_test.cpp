// The interface text table: its layout, and lookups in both languages.
#include <gtest/gtest.h>

#include <string>

#include "host/texts/ui_text.h"

namespace {

using kelpie::UiText;
using kelpie::UiTextOf;

// Each entry of UiText is one buffer: the English text, a terminating zero, then the Chinese text.
// UiTextOf returns views into that buffer, so the test compares data pointers rather than
// contents. Example: entry 38 is "Pass", 4 characters, so its Chinese view must start at
// UiText[38] + 5.
TEST(UiText, EachEntryHoldsEnglishThenChineseAfterTheTerminatingZero) {
    for (int32_t n = 0; n < kelpie::kUiTextCount; ++n) {
        const std::u16string_view english = UiTextOf(n, kelpie::LangEnglish);
        const std::u16string_view chinese = UiTextOf(n, kelpie::LangChinese);
        ASSERT_FALSE(english.empty()) << n;
        ASSERT_FALSE(chinese.empty()) << n;
        EXPECT_EQ(english.data(), UiText[n]) << n;
        EXPECT_EQ(chinese.data(), UiText[n] + english.size() + 1) << n;
        EXPECT_EQ(UiText[n][english.size()], u'\0') << n;
    }
}

// One expected row: the table index and the text the interface shows for it in each language.
struct Entry {
    int32_t n;
    std::u16string english, chinese;
};

TEST(UiText, EntriesAsTheInterfaceShowsThem) {
    const Entry entries[] = {
        {0, u"norvale", u"norvale"},
        {1, u"Kelpie", u"Kelpie"},
        {21, u"Auto Reload Code", u"自动重载"},
        {25, u"Update Target", u"更新芯片"},
        {26, u"Repeat Update", u"重覆更新"},
        {27, u"Dump Info", u"读取芯片信息"},
        {28, u"Load File", u"打开文件"},
        {34, u"Address : 0x", u"位置 : 0x"},
        {38, u"Pass", u"成功"},
        {40, u"Stop", u"停止"},
        {42, u"File is too large !", u"文件太大了"},
        {43, u"Opten COM error", u"开启COM错误"},
        {44, u"Please repower on DUT", u"请将装置重新上电"},
        {46, u"CustomerID error", u"CustomerID错误"},
        {54, u"Show update message when start", u"开启时提示更新"},
        {57, u"Clear Protect error", u"解除保護错误"},
        {59, u"Finding Devices", u"查找设备"},
    };
    // The languages are passed as the raw numbers 0 and 1, so these checks also pin 0 as English
    // and 1 as Chinese.
    for (const Entry& e : entries) {
        EXPECT_EQ(UiTextOf(e.n, 0), e.english) << e.n;
        EXPECT_EQ(UiTextOf(e.n, 1), e.chinese) << e.n;
    }
}

// Only 0 selects English. Any other value, above or below, falls back to the Chinese half, as
// entry 38 shows for 2 and -1.
TEST(UiText, AnyLanguageButZeroIsChinese) {
    EXPECT_EQ(UiTextOf(38, 2), u"成功");
    EXPECT_EQ(UiTextOf(38, -1), u"成功");
}

// Indexes below zero, or at 60, one past entry 59 above, give an empty view in either language.
TEST(UiText, EntriesOutsideTheTableAreEmpty) {
    EXPECT_TRUE(UiTextOf(-1, 0).empty());
    EXPECT_TRUE(UiTextOf(60, 0).empty());
    EXPECT_TRUE(UiTextOf(60, 1).empty());
}

}  // namespace
