/*
 * Turns an ElfRefusal into a sentence in one of two languages. The reason text is looked up in
 * kReasons, and for Overlap the other segment's number is appended to it. When a segment is named,
 * the sentence is prefixed with that segment's number and its address through HexText32. A reason
 * missing from the table, Ok among them, gives an empty text.
 */
#include "host/image/elf_refusal_text.h"

#include <string_view>

#include "host/image/refusal_numbers.h"

namespace kelpie {
namespace {

struct Reason {
    ElfResult result;
    std::u16string_view english;
    std::u16string_view chinese;
};

constexpr Reason kReasons[] = {
    {ElfResult::NotElf, u"not an ELF file", u"不是 ELF 文件"},
    {ElfResult::Not32Bit, u"not a 32-bit ELF file", u"不是 32 位 ELF 文件"},
    {ElfResult::NotLittleEndian, u"not little-endian", u"不是小端字节序"},
    {ElfResult::NotExecutable, u"not an executable", u"不是可执行文件"},
    {ElfResult::NotArm, u"not built for an Arm core", u"不是为 Arm 内核编译的"},
    {ElfResult::Truncated, u"cut short", u"文件不完整"},
    {ElfResult::OutsideFlash, u"outside the flash", u"超出闪存范围"},
    {ElfResult::Overlap, u"overlaps segment ", u"与段重叠："},
    {ElfResult::NothingToLoad, u"no segment to program", u"没有可烧录的段"},
};

}  // namespace

std::u16string ElfRefusalText(const ElfRefusal& refusal, int32_t language) {
    for (const Reason& r : kReasons) {
        if (r.result != refusal.reason) continue;
        std::u16string reason(language == 0 ? r.english : r.chinese);
        // Both Overlap texts end where the number goes, so the result reads as "overlaps segment
        // 1".
        if (refusal.reason == ElfResult::Overlap) reason += DecimalText(static_cast<uint32_t>(refusal.otherSegment));
        if (refusal.segment < 0) return reason;
        const std::u16string segment = DecimalText(static_cast<uint32_t>(refusal.segment));
        if (language == 0) return u"segment " + segment + u" at " + HexText32(refusal.address) + u": " + reason;
        return u"段 " + segment + u"（" + HexText32(refusal.address) + u"）：" + reason;
    }
    return {};
}

}  // namespace kelpie
