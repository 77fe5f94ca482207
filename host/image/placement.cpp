/*
 * Checks whether an image fits the part's flash, builds the code buffer a load leaves, and words
 * the file name line. BuildLoadedBuffer and StateAfterLoad both take the state StateBeforePlacing
 * gives, so a ticked "Clear Buffer" makes the load count as the buffer's first file.
 */
#include "host/image/placement.h"

#include <algorithm>
#include <cstring>

#include "platform/utf.h"

namespace kelpie {
namespace {

bool HoldsFiles(BufferState state) { return state == BufferState::OneFile || state == BufferState::MixedFile; }

}  // namespace

bool FitsInFlash(uint32_t insertOffset, uint64_t imageLength, uint32_t flashSize) {
    // With flash 0x2000, offset 0x1000 and length 0x800 end at 0x1800 and fit; offset 0xFFFFFF00
    // with length 0x200 ends at 0x100000100, which no 32-bit flash size reaches.
    return imageLength <= flashSize && uint64_t{insertOffset} + imageLength <= flashSize;
}

uint32_t RoomAt(uint32_t insertOffset, uint32_t flashSize) {
    // An offset at or past the flash's end gives 0 rather than a wrapped unsigned difference.
    return insertOffset < flashSize ? flashSize - insertOffset : 0;
}

BufferState StateBeforePlacing(BufferState current, bool clearBuffer) {
    return clearBuffer ? BufferState::Empty : current;
}

BufferState StateAfterLoad(BufferState before) {
    return HoldsFiles(before) ? BufferState::MixedFile : BufferState::OneFile;
}

std::vector<uint8_t> BuildLoadedBuffer(std::span<const uint8_t> present, BufferState before,
                                       std::span<const uint8_t> image, uint32_t insertOffset) {
    const bool keep = HoldsFiles(before);
    const std::size_t imageEnd = std::size_t{insertOffset} + image.size();
    // Present 0x3000 bytes and a 0x800-byte image at 0x1000 keep size 0x3000; the same image at
    // 0x4000 gives 0x4800, with 0x3000 to 0x4000 left 0xFF.
    const std::size_t size = keep ? std::max(present.size(), imageEnd) : imageEnd;
    std::vector<uint8_t> bytes(size, 0xFF);
    if (keep && !present.empty()) std::memcpy(bytes.data(), present.data(), present.size());
    // Copied after the present bytes, so the image wins wherever the two overlap.
    if (!image.empty()) std::memcpy(bytes.data() + insertOffset, image.data(), image.size());
    return bytes;
}

std::u16string FileNameLineText(std::string_view path, BufferState after) {
    std::u16string text = platform::Utf8ToUtf16(path);
    // The marker is English whatever the language.
    if (after == BufferState::MixedFile) text += u" (Mixed file)";
    return text;
}

}  // namespace kelpie
