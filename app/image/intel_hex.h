// ParseIntelHex: the text of an Intel HEX file to the one binary image it describes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kelpie {

enum class HexResult : uint8_t {
    Ok = 0,
    SpanTooLarge = 1,  // the data records span more than the limit, or reach past 0xFFFFFFFF
};

// No limit beyond what a 32-bit address space allows.
constexpr uint32_t kNoSpanLimit = 0xFFFFFFFF;

// The image starts at the lowest address the data records name and ends at the
// highest; bytes no record supplies are 0xFF, and a later record overwrites an
// earlier one. Reading stops silently at a broken line, a type 01 record or a
// type above 05. A file without data records gives an empty image.
// The span is measured before anything is allocated, so a file naming far-apart
// addresses costs nothing: it is refused when the span exceeds `spanLimit`.
HexResult ParseIntelHex(std::span<const uint8_t> text, uint32_t spanLimit, std::vector<uint8_t>& image);

// The same in place: on Ok, `content` becomes the image (its size is the image's
// length); otherwise `content` is left as it was.
HexResult ParseIntelHex(std::vector<uint8_t>& content, uint32_t spanLimit = kNoSpanLimit);

}  // namespace kelpie
