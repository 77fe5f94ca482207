// Conversions between UTF-8 and UTF-16, broken input included.
#include <gtest/gtest.h>

#include "platform/utf.h"

namespace {

TEST(Utf8ToUtf16, BrokenSequencesBecomeReplacementsAndLoseNothingElse) {
    const struct {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"whole sequences", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", u"a\u00E9\u4E2D\U0001F600"},
        {"a lead byte alone in the middle", "x\xE4y", u"x\uFFFDy"},
        {"a sequence cut short at the end", "/fw\xE4\xB8", u"/fw\uFFFD"},
        // Found by the settings fuzzer: a lead byte close to the end took the
        // plain characters after it down with it.
        {"a four-byte lead before the last two characters", "LastPa\xF2=3", u"LastPa\uFFFD=3"},
        {"a three-byte lead before the last character", "\xE4" "A", u"\uFFFDA"},
        {"a two-byte lead as the last byte", "a\xC3", u"a\uFFFD"},
        {"a stray continuation byte", "\x80z", u"\uFFFDz"},
        {"an overlong form", "\xC0\xAF", u"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::Utf8ToUtf16(c.utf8), c.utf16) << c.what;
}

}  // namespace
