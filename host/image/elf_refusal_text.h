// The sentence that tells why an ELF file was refused: "segment 2 at 0x20000000: outside the flash".
#pragma once

#include <cstdint>
#include <string>

#include "host/image/elf_image.h"

namespace kelpie {

// English for language 0, Simplified Chinese for any other; Ok gives an empty text.
std::u16string ElfRefusalText(const ElfRefusal& refusal, int32_t language);

}  // namespace kelpie
