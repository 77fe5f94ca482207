// The texts added beside the interface table: every entry in both languages,
// and the values put in their places.
#include <gtest/gtest.h>

#include "host/texts/added_text.h"

namespace {

using namespace kelpie;

TEST(AddedText, EveryEntryHasBothLanguages) {
    for (int32_t e = 0; e < added::Count; ++e) {
        ASSERT_NE(AddedText[e], nullptr) << e;
        const std::u16string_view english = AddedTextOf(e, 0), chinese = AddedTextOf(e, 1);
        EXPECT_FALSE(english.empty()) << e;
        EXPECT_FALSE(chinese.empty()) << e;
        EXPECT_NE(english, chinese) << e << ": not translated";
        // The same places to fill in both.
        for (const char16_t* place : {u"%1", u"%2", u"%3", u"%4"})
            EXPECT_EQ(english.find(place) == std::u16string_view::npos, chinese.find(place) == std::u16string_view::npos)
                << e;
    }
    EXPECT_TRUE(AddedTextOf(added::Count, 0).empty());
    EXPECT_TRUE(AddedTextOf(-1, 1).empty());
}

TEST(AddedText, ValuesGoInTheirPlaces) {
    EXPECT_EQ(AddedTextFill(added::WrongPart, 0, {"0xC017", "RZ-410", "RZ-310", "0xC010"}),
              "device id 0xC017 (RZ-410) found, RZ-310 expects 0xC010");
    EXPECT_EQ(AddedTextFill(added::Counts, 1, {"2", "1", "0"}), "2 次通过，1 次失败，0 次停止");
    EXPECT_EQ(AddedTextFill(added::StepBlock, 0, {}), "block %1") << "a place without a value stays";
}

}  // namespace
