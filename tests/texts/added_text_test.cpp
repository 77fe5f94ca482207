// The texts added beside the interface table: every entry in both languages,
// and the values put in their places.
#include <gtest/gtest.h>

#include "host/texts/added_text.h"
#include "host/texts/recipe_window_text.h"

namespace {

using namespace kelpie;

TEST(AddedText, EveryEntryHasBothLanguages) {
    struct Table {
        const char* name;
        const char16_t* const* texts;
        int32_t count;
        std::u16string_view (*of)(int32_t, int32_t);
    };
    const Table tables[] = {{"added", AddedText, added::Count, AddedTextOf},
                            {"recipe window", RecipeWindowText, recipe_text::Count, RecipeWindowTextOf}};
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        for (int32_t e = 0; e < t.count; ++e) {
            ASSERT_NE(t.texts[e], nullptr) << e;
            const std::u16string_view english = t.of(e, 0), chinese = t.of(e, 1);
            EXPECT_FALSE(english.empty()) << e;
            EXPECT_FALSE(chinese.empty()) << e;
            EXPECT_NE(english, chinese) << e << ": not translated";
            // The same places to fill in both.
            for (const char16_t* place : {u"%1", u"%2", u"%3", u"%4", u"%5"})
                EXPECT_EQ(english.find(place) == std::u16string_view::npos,
                          chinese.find(place) == std::u16string_view::npos)
                    << e;
        }
        EXPECT_TRUE(t.of(t.count, 0).empty());
        EXPECT_TRUE(t.of(-1, 1).empty());
    }
}

TEST(AddedText, ValuesGoInTheirPlaces) {
    EXPECT_EQ(AddedTextFill(added::WrongPart, 0, {"0xC017", "RZ-410", "RZ-310", "0xC010"}),
              "device id 0xC017 (RZ-410) found, RZ-310 expects 0xC010");
    EXPECT_EQ(AddedTextFill(added::Counts, 1, {"2", "1", "0"}), "2 次通过，1 次失败，0 次停止");
    EXPECT_EQ(AddedTextFill(added::StepBlock, 0, {}), "block %1") << "a place without a value stays";
    EXPECT_EQ(RecipeWindowTextFill(recipe_text::Title, 1, {"blinky", "1.2"}), u" - 配方 blinky 1.2");
}

}  // namespace
