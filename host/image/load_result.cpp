/*
 * Maps each LoadResult and LoadMode to an interface-table entry number and to an English or
 * Chinese text by using the enum's value as a row index into fixed tables. At checks the index, so
 * any value past a table's end yields kNoText: entry -1 and empty text.
 */
#include "host/image/load_result.h"

#include <cstddef>

namespace kelpie {
namespace {

struct Text {
    int32_t entry;
    std::u16string_view english;
    std::u16string_view chinese;
};

// Rows follow LoadResult's order, so Pass (0) reads the first row and BadElfFile (5) the sixth; a
// row added out of order would pair a result with the wrong words.
constexpr Text kResultTexts[] = {
    {38, u"Pass", u"成功"},
    {37, u"Cancel", u"取消"},
    {41, u"Open file error", u"开启文件错误"},
    {42, u"File is too large !", u"文件太大了"},
    {-1, u"HEX file error", u"HEX 文件错误"},
    {-1, u"ELF file error", u"ELF 文件错误"},
};

// Rows follow LoadMode's order: Normal reads the first row, Reload the second.
constexpr Text kOperationTexts[] = {
    {28, u"Load File", u"打开文件"},
    {21, u"Auto Reload Code", u"自动重载"},
};

constexpr Text kNoText = {-1, u"", u""};

// A value outside the enum (a cast from a stray integer) gets no text rather than a read past the table.
template <std::size_t N>
const Text& At(const Text (&table)[N], std::size_t index) {
    return index < N ? table[index] : kNoText;
}

// Only language 0 gets English; every other value, negative ones included, gets Chinese.
std::u16string_view Pick(const Text& text, int32_t language) { return language == 0 ? text.english : text.chinese; }

}  // namespace

int32_t LoadResultTextEntry(LoadResult result) { return At(kResultTexts, static_cast<std::size_t>(result)).entry; }

int32_t LoadOperationTextEntry(LoadMode mode) { return At(kOperationTexts, static_cast<std::size_t>(mode)).entry; }

std::u16string_view LoadResultText(LoadResult result, int32_t language) {
    return Pick(At(kResultTexts, static_cast<std::size_t>(result)), language);
}

std::u16string_view LoadOperationText(LoadMode mode, int32_t language) {
    return Pick(At(kOperationTexts, static_cast<std::size_t>(mode)), language);
}

}  // namespace kelpie
