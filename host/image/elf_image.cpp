/*
 * Builds one flash image from a 32-bit little-endian Arm executable. ReadElfImage checks the
 * header, then walks the program header table, keeping each loadable segment that carries file
 * bytes and refusing any that lie past the file or outside the flash. It then checks a copy sorted
 * by address for overlaps. Only after every check does it fill a 0xFF span, copy the segments in
 * and swap it into the caller's image, so a refusal leaves that image untouched.
 */
#include "host/image/elf_image.h"

#include <algorithm>
#include <new>

namespace kelpie {
namespace {

// Fields of the 32-bit header and program header entry this reader needs.
constexpr std::size_t kHeaderSize = 52;
constexpr std::size_t kProgramHeaderSize = 32;
constexpr uint8_t kClass32 = 1;
constexpr uint8_t kLittleEndian = 1;
constexpr uint16_t kExecutable = 2;
constexpr uint16_t kMachineArm = 40;
constexpr uint32_t kLoadable = 1;

// The caller keeps at and at+1 (at+3 for Le32) inside the span.
uint16_t Le16(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t Le32(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

struct Segment {
    int32_t index;
    uint32_t fileOffset;
    uint32_t address;  // the load address
    uint32_t size;     // the bytes it carries in the file
};

ElfResult Refuse(ElfRefusal* refusal, ElfResult reason, int32_t segment = -1, uint32_t address = 0,
                 int32_t otherSegment = -1) {
    if (refusal) *refusal = {reason, segment, otherSegment, address};
    return reason;
}

}  // namespace

bool LooksLikeElf(std::span<const uint8_t> content) {
    return content.size() >= 4 && content[0] == 0x7F && content[1] == 'E' && content[2] == 'L' && content[3] == 'F';
}

ElfResult ReadElfImage(std::span<const uint8_t> content, uint32_t flashBase, uint32_t flashSize, ElfImage& image,
                       ElfRefusal* refusal) {
    if (refusal) *refusal = {};
    if (!LooksLikeElf(content) || content.size() < 6) return Refuse(refusal, ElfResult::NotElf);
    // Class and byte order come first: a 64-bit or big-endian header is read no further.
    if (content[4] != kClass32) return Refuse(refusal, ElfResult::Not32Bit);
    if (content[5] != kLittleEndian) return Refuse(refusal, ElfResult::NotLittleEndian);
    if (content.size() < kHeaderSize) return Refuse(refusal, ElfResult::Truncated);
    if (Le16(content, 16) != kExecutable) return Refuse(refusal, ElfResult::NotExecutable);
    if (Le16(content, 18) != kMachineArm) return Refuse(refusal, ElfResult::NotArm);

    // These are widened to 64 bits so that tableAt + entries * entrySize cannot wrap.
    const uint64_t tableAt = Le32(content, 28);
    const uint64_t entrySize = Le16(content, 42);
    const uint64_t entries = Le16(content, 44);
    // Entries of at least 32 bytes, with the whole table inside the content, keep each entry's
    // reads at offsets 0 to 19 in bounds.
    if (entries != 0 && (entrySize < kProgramHeaderSize || tableAt + entries * entrySize > content.size()))
        return Refuse(refusal, ElfResult::Truncated);

    const uint64_t flashEnd = uint64_t{flashBase} + flashSize;
    std::vector<Segment> segments;
    for (uint64_t i = 0; i < entries; ++i) {
        const std::size_t at = static_cast<std::size_t>(tableAt + i * entrySize);
        const auto index = static_cast<int32_t>(i);
        if (Le32(content, at) != kLoadable) continue;
        const uint32_t fileOffset = Le32(content, at + 4);
        const uint32_t address = Le32(content, at + 12);  // p_paddr: where the bytes are kept, not where they run
        const uint32_t size = Le32(content, at + 16);
        if (size == 0) continue;
        if (uint64_t{fileOffset} + size > content.size()) return Refuse(refusal, ElfResult::Truncated, index, address);
        // Example: base 0x08000000 and size 0x10000; a segment of 0x200 bytes at 0x0800FF00 ends
        // at 0x08010100, past flashEnd 0x08010000, and is refused.
        if (address < flashBase || uint64_t{address} + size > flashEnd)
            return Refuse(refusal, ElfResult::OutsideFlash, index, address);
        segments.push_back({index, fileOffset, address, size});
    }
    if (segments.empty()) return Refuse(refusal, ElfResult::NothingToLoad);

    std::vector<Segment> byAddress = segments;
    // A stable sort keeps table order among equal addresses, so when two segments share one
    // address, the later one in the table is the one refused.
    std::stable_sort(byAddress.begin(), byAddress.end(),
                     [](const Segment& a, const Segment& b) { return a.address < b.address; });
    // end is the highest end seen so far, so a segment lying inside an earlier, longer one is
    // still caught.
    uint64_t end = 0;
    for (std::size_t i = 0; i < byAddress.size(); ++i) {
        const Segment& s = byAddress[i];
        if (i > 0 && s.address < end) {
            const Segment& earlier = byAddress[i - 1];
            return Refuse(refusal, ElfResult::Overlap, s.index, s.address, earlier.index);
        }
        end = std::max<uint64_t>(end, uint64_t{s.address} + s.size);
    }

    // Every segment lies in the flash, so the span does too: at most flashSize bytes.
    const uint32_t lowest = byAddress.front().address;
    // Example: 0x100 bytes at 0x08000000 and 0x10 bytes at 0x08000200 give a 0x210-byte image with
    // 0x100 bytes of 0xFF between them.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(end - lowest), 0xFF);
    for (const Segment& s : segments)
        std::copy_n(content.begin() + s.fileOffset, s.size, bytes.begin() + (s.address - lowest));
    // lowest is at least flashBase by the flash check above, so this subtraction cannot wrap.
    image.offset = lowest - flashBase;
    image.bytes.swap(bytes);
    return ElfResult::Ok;
}

}  // namespace kelpie
