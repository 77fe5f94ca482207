/*
 * Holds the recipe window's texts as English/Chinese pairs and returns one side of an entry,
 * either as it stands or with its %n places filled. A lookup checks the entry range and then
 * splits the pair with TextOfPair. Filling converts the text to UTF-8, because FillPlaces works on
 * narrow strings, and then converts the result back to UTF-16.
 */
#include "host/texts/recipe_window_text.h"

#include "host/texts/fill_places.h"
#include "host/texts/text_pair.h"
#include "platform/utf.h"

namespace kelpie {

// Row k is the text of recipe_text::Entry k, so a row added or moved here must be added or moved
// in the enum too. The English side of the last row is only %1, which passes the detail on
// unchanged, while the Chinese side puts a lead-in before it.
const char16_t* const RecipeWindowText[recipe_text::Count] = {
    u"Kelpie recipe (*.json)\0Kelpie 配方 (*.json)",
    u"Open Recipe\0打开配方",
    u"Close Recipe\0关闭配方",
    u" - recipe %1 %2\0 - 配方 %1 %2",
    u" (not signed)\0（未签名）",
    u"The recipe %1 cannot be used: %2\0配方 %1 无法使用：%2",
    u"its part %1 is not in this program's part list\0其芯片 %1 不在本程序的芯片列表中",
    u"%1 has no option \"%2\"; its options are %3\0%1 没有选项“%2”；其选项为 %3",
    u"%1 has no option \"%2\"; it has none\0%1 没有选项“%2”；它没有任何选项",
    u"the rates it names (baud %1, check %2) are not among those the window offers for %3 (baud %4; check %5)\0其指定的速率（波特率 %1，校验速率 %2）不在本窗口为 %3 提供的速率之中（波特率 %4；校验速率 %5）",
    u"%1 is programmed through its RAM loader: erase by file size and external reset have no use there\0%1 经 RAM 加载程序烧录：按文件大小擦除与外部复位对其无效",
    u"its images are not the files it was made with:\n%1\0其映像文件不是制作配方时的文件：\n%1",
    u"image %1: %2\0映像 %1：%2",
    u"image %1: \"%2\" is no place in the code buffer (0x followed by hex digits, or own)\0映像 %1：“%2”不是代码缓冲区中的位置（应为 0x 加十六进制数，或 own）",
    u"image %1: only an Intel HEX file (.hex) or an ELF file has addresses of its own\0映像 %1：只有 Intel HEX 文件 (.hex) 或 ELF 文件才有自己的地址",
    u"image %1: lines %2 and %3 both give %4, and the recipe does not allow overlaps\0映像 %1：第 %2 行与第 %3 行给出相同的地址 %4，而配方不允许重叠",
    u"it is not signed, and this station runs signed recipes only ([Recipe] Unsigned=refuse in %1)\0它没有签名，而本工位只运行已签名的配方（%1 中的 [Recipe] Unsigned=refuse）",
    u"its signature does not hold: it was changed after it was signed\0其签名不成立：签名之后配方被改动过",
    u"it is signed by key %1, which this station does not trust (its trusted keys are the .pub files in %2)\0它由密钥 %1 签名，本工位不信任该密钥（受信任的密钥是 %2 中的 .pub 文件）",
    u"it gives serial numbers, which the window does not: the command line does (kelpie update --recipe)\0它要写入序列号，窗口程序不做此事：请用命令行（kelpie update --recipe）",
    u"A recipe is open: close it first (Close Recipe in the window menu) to load an image file; another recipe may replace it\0已打开配方：要载入映像文件，请先关闭配方（窗口菜单中的“关闭配方”）；也可以打开另一个配方替换它",
    u"recipe %1 %2: %3, %4 image(s), signed by %5\0配方 %1 %2：%3，%4 个映像，签名者 %5",
    u"recipe %1 %2: %3, %4 image(s), not signed\0配方 %1 %2：%3，%4 个映像，未签名",
    u"recipe %1 %2 closed; the code buffer keeps its images\0配方 %1 %2 已关闭；代码缓冲区保留其映像",
    u"image %1 cannot be used: there is no such file\0映像 %1 无法使用：没有这个文件",
    u"image %1 cannot be used: the file cannot be read\0映像 %1 无法使用：文件无法读取",
    u"image %1 is not the file of the recipe: its SHA-256 is %2, the recipe's %3\0映像 %1 不是配方中的文件：其 SHA-256 为 %2，配方中为 %3",
    u"no such file\0没有这个文件",
    u"the file could not be read\0文件无法读取",
    u"not a recipe: the JSON is broken at byte %1\0不是配方：JSON 在第 %1 字节处损坏",
    u"not a recipe: it holds a number out of every range\0不是配方：其中有超出任何范围的数字",
    u"not a recipe: no \"kelpieRecipe\" format number\0不是配方：没有 \"kelpieRecipe\" 格式编号",
    u"the recipe is of format %1, and this Kelpie reads format %2: a newer Kelpie made it\0该配方的格式为 %1，而本 Kelpie 读取格式 %2：它由更新版本的 Kelpie 制作",
    u"the recipe is of format %1, and this Kelpie reads format %2\0该配方的格式为 %1，而本 Kelpie 读取格式 %2",
    u"%1\0其内容有误：%1",
};

// Any language other than 0 gives the Chinese side. An entry below 0, or at or beyond Count, gives
// an empty view instead of a read past the table.
std::u16string_view RecipeWindowTextOf(int32_t entry, int32_t language) {
    if (entry < 0 || entry >= recipe_text::Count) return {};
    return TextOfPair(RecipeWindowText[entry], language == 0);
}

// Example: Title in English with values {"A", "1.2"} gives " - recipe A 1.2". A value that has no
// place in the pattern is ignored, and a place with no value stays as %n. An out-of-range entry
// gives an empty text.
std::u16string RecipeWindowTextFill(int32_t entry, int32_t language, std::initializer_list<std::string> values) {
    return platform::Utf8ToUtf16(FillPlaces(platform::Utf16ToUtf8(RecipeWindowTextOf(entry, language)), values));
}

}  // namespace kelpie
