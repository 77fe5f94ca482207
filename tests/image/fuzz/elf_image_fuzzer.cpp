// libFuzzer target for the ELF reader: any bytes at all, as a file's content.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/image/elf_image.h"
#include "host/image/elf_refusal_text.h"

namespace {

// The RZ-510's flash as its core sees it, and a boot-ROM part's at 0.
struct Flash {
    uint32_t base;
    uint32_t size;
};
constexpr Flash kFlashes[] = {{0x08000000, 0x8000}, {0, 0x20800}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> content(data, data + size);
    for (const Flash& flash : kFlashes) {
        kelpie::ElfImage image;
        image.offset = 0x1234;
        image.bytes = {0xAB};
        const kelpie::ElfImage untouched = image;
        kelpie::ElfRefusal refusal;
        const kelpie::ElfResult result = kelpie::ReadElfImage(content, flash.base, flash.size, image, &refusal);
        if (refusal.reason != result) __builtin_trap();
        if (result == kelpie::ElfResult::Ok) {
            // What it gives lies within the flash and is never empty.
            if (image.bytes.empty() || uint64_t{image.offset} + image.bytes.size() > flash.size) __builtin_trap();
            if (!kelpie::ElfRefusalText(refusal, 0).empty()) __builtin_trap();
        } else {
            // A refusal builds nothing and says why in both languages.
            if (image.offset != untouched.offset || image.bytes != untouched.bytes) __builtin_trap();
            if (kelpie::ElfRefusalText(refusal, 0).empty() || kelpie::ElfRefusalText(refusal, 1).empty())
                __builtin_trap();
            if ((result == kelpie::ElfResult::Overlap) != (refusal.otherSegment >= 0)) __builtin_trap();
        }
        if (!kelpie::LooksLikeElf(content) && result != kelpie::ElfResult::NotElf) __builtin_trap();
    }
    return 0;
}
