// ReadElfImage: the loadable segments of an executable, as one image of the part's flash.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kelpie {

enum class ElfResult : uint8_t {
    Ok = 0,
    NotElf = 1,           // no ELF identification at the start
    Not32Bit = 2,         // a 64-bit (or unknown class) file
    NotLittleEndian = 3,  // big-endian (or unknown data encoding)
    NotExecutable = 4,    // an object file, a shared object, a core file
    NotArm = 5,           // built for another machine than the parts' Arm core
    Truncated = 6,        // a header, the segment table or a segment's bytes lie past the file's end
    OutsideFlash = 7,     // a segment's bytes would go below or past the part's flash
    Overlap = 8,          // two segments give the same addresses
    NothingToLoad = 9,    // no segment carries bytes for the flash
};

// Where and why a file was refused. Segments are counted from 0 as the
// program header table lists them; -1 where no segment is concerned.
struct ElfRefusal {
    ElfResult reason = ElfResult::Ok;
    int32_t segment = -1;
    int32_t otherSegment = -1;  // Overlap: the segment it overlaps
    uint32_t address = 0;       // OutsideFlash and Overlap: the segment's load address
};

// The image of all loadable segments: the first byte at `offset` from the
// flash's start, 0xFF wherever no segment gives a byte.
struct ElfImage {
    uint32_t offset = 0;
    std::vector<uint8_t> bytes;
};

// True when the content starts with the ELF identification: what makes a file
// an ELF file, whatever its name.
bool LooksLikeElf(std::span<const uint8_t> content);

// Takes a 32-bit little-endian Arm executable. Each loadable segment's file
// bytes go to its load (physical) address, taken relative to flashBase; the
// bytes a segment only reserves (.bss) are not programmed, so a segment with
// none is left out wherever it lies. Every segment with bytes must lie within
// [flashBase, flashBase + flashSize) and no two may share an address. On
// refusal `image` is left as it was and `refusal`, when given, says why.
ElfResult ReadElfImage(std::span<const uint8_t> content, uint32_t flashBase, uint32_t flashSize, ElfImage& image,
                       ElfRefusal* refusal = nullptr);

}  // namespace kelpie
