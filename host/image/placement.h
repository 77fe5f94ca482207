// Where a loaded image goes in the code buffer, and what the buffer becomes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/image/buffer_state.h"

namespace kelpie {

// True when the image, placed at insertOffset, ends at or before flashSize.
// The end is formed in 64 bits, so an offset near 2^32 cannot wrap into a small end.
bool FitsInFlash(uint32_t insertOffset, uint64_t imageLength, uint32_t flashSize);

// The longest image that fits at insertOffset (0 when the offset lies beyond the flash).
uint32_t RoomAt(uint32_t insertOffset, uint32_t flashSize);

// The state a load starts from: a ticked "Clear Buffer" discards what is there.
BufferState StateBeforePlacing(BufferState current, bool clearBuffer);

// A single file's image, or several merged.
BufferState StateAfterLoad(BufferState before);

// The new buffer: 0xFF throughout, the present bytes at its start when the buffer
// holds files (device data is always replaced), then the image at insertOffset.
// A merge never shortens the buffer. The caller has checked FitsInFlash.
std::vector<uint8_t> BuildLoadedBuffer(std::span<const uint8_t> present, BufferState before,
                                       std::span<const uint8_t> image, uint32_t insertOffset);

// The file name line: the path, marked when the buffer holds merged files.
std::u16string FileNameLineText(std::string_view path, BufferState after);

}  // namespace kelpie
