// The recipe's images into a code buffer through the window's own Load: the
// first replaces the buffer, each further one is merged over it, every one
// where the recipe says and without the insert-area dialog.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/window/recipe_plan.h"
#include "host/image/elf_refusal_text.h"
#include "host/image/hex_refusal_text.h"
#include "host/image/image_file.h"
#include "host/image/intel_hex.h"
#include "host/image/load_result.h"
#include "host/texts/recipe_window_text.h"
#include "platform/utf.h"
#include "recipes/recipe_file.h"

namespace kelpie {
namespace {

bool IsOwn(const std::string& at) {
    return at.size() == 3 && (at[0] | 0x20) == 'o' && (at[1] | 0x20) == 'w' && (at[2] | 0x20) == 'n';
}

// "0x" and one to eight hex digits, as the insert-area dialog takes an address.
bool ParseOffset(const std::string& at, uint32_t& offset) {
    if (at.size() < 3 || at.size() > 10 || at[0] != '0' || (at[1] | 0x20) != 'x') return false;
    uint32_t value = 0;
    for (size_t i = 2; i < at.size(); ++i) {
        const char c = at[i], lower = char(c | 0x20);
        const int digit = c >= '0' && c <= '9' ? c - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
        if (digit < 0) return false;
        value = (value << 4) | uint32_t(digit);
    }
    offset = value;
    return true;
}

std::string Range(uint64_t from, uint64_t to) {
    char text[48];
    std::snprintf(text, sizeof text, "0x%04llX-0x%04llX", static_cast<unsigned long long>(from),
                  static_cast<unsigned long long>(to - 1));
    return text;
}

}  // namespace

bool LoadRecipeImages(const std::string& recipePath, const recipes::Recipe& recipe, uint32_t flashSize,
                      uint32_t flashBase, int32_t language, CodeBuffer& buffer, std::u16string& why) {
    using namespace recipe_text;
    CodeBuffer staged;
    for (size_t i = 0; i < recipe.images.size(); ++i) {
        const recipes::RecipeImage& image = recipe.images[i];
        const std::string path = recipes::ImagePath(recipePath, image);
        const bool elf = FileStartsAsElf(path);
        const bool hex = !elf && IsIntelHexExtension(UpperExtension(path));
        const bool own = IsOwn(image.at);
        uint32_t offset = 0;
        if (own && !hex && !elf) {
            why = RecipeWindowTextFill(OwnNeedsHex, language, {image.file});
            return false;
        }
        if (!own && !ParseOffset(image.at, offset)) {
            why = RecipeWindowTextFill(BadPlace, language, {image.file, image.at});
            return false;
        }
        // A HEX file's records: where they start, and whether two give the same bytes.
        // One that does not read or parse is left to the load, which says why.
        std::vector<uint8_t> text;
        HexLayout layout;
        if (hex && ReadWholeFile(path, SIZE_MAX, text) == FileReadResult::Ok &&
            InspectIntelHex(text, layout) == HexResult::Ok) {
            const HexOverlap& o = layout.overlap;
            if (o.firstLine && !recipe.allowOverlap) {
                why = RecipeWindowTextFill(OverlappingRecords, language,
                                           {image.file, std::to_string(o.firstLine), std::to_string(o.secondLine),
                                            Range(o.from, o.to)});
                return false;
            }
            if (own && layout.anyData) offset = uint32_t(layout.lowest);
        }
        const LoadResult result = staged.Load(path, InsertArea{offset, i == 0}, flashSize, flashBase);
        if (result != LoadResult::Pass) {
            std::u16string detail(LoadResultText(result, language));
            if (result == LoadResult::BadHexFile)
                detail += u" (" + HexRefusalText(staged.LastHexRefusal(), language) + u")";
            if (result == LoadResult::BadElfFile)
                detail += u" (" + ElfRefusalText(staged.LastElfRefusal(), language) + u")";
            why = RecipeWindowTextFill(ImageNotLoaded, language, {image.file, platform::Utf16ToUtf8(detail)});
            return false;
        }
    }
    buffer = std::move(staged);
    return true;
}

}  // namespace kelpie
