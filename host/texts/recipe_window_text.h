// What the window says about recipes: opening, refusing, running under one
// and closing it. Same form as the other tables: the English text, a
// terminating zero and the Chinese text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kelpie {

namespace recipe_text {
enum Entry : int32_t {
    FilterRecipes,
    OpenRecipe,
    CloseRecipe,
    Title,
    TitleNotSigned,
    Refused,
    UnknownPart,
    UnknownOption,
    NoOptions,
    RatesNotOffered,
    LoaderModes,
    ImagesChanged,
    ImageNotLoaded,
    BadPlace,
    OwnNeedsHex,
    OverlappingRecords,
    NotSigned,
    SignatureBroken,
    KeyNotTrusted,
    SerialNumbers,
    CloseFirst,
    OpenedSigned,
    OpenedUnsigned,
    Closed,
    ImageMissing,
    ImageUnreadable,
    ImageNotTheFile,
    FileMissing,
    FileUnreadable,
    JsonBroken,
    NumberOutOfRange,
    NoFormatNumber,
    NewerFormat,
    OtherFormat,
    ContentsWrong,
    Count
};
}  // namespace recipe_text

extern const char16_t* const RecipeWindowText[recipe_text::Count];

// Entry `entry` in `language` (English for 0, Chinese for any other value);
// empty for an entry outside the table.
std::u16string_view RecipeWindowTextOf(int32_t entry, int32_t language);
// With %1, %2, ... replaced by the values (UTF-8), in order.
std::u16string RecipeWindowTextFill(int32_t entry, int32_t language, std::initializer_list<std::string> values);

}  // namespace kelpie
