// libFuzzer target for the HEX reader: any bytes at all, as a file's content.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/image/intel_hex.h"

namespace {

// The largest flash of the catalogue: what a load would allow at offset 0.
constexpr uint32_t kLimit = 0x20800;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> text(data, data + size);
    std::vector<uint8_t> image;
    const kelpie::HexResult result = kelpie::ParseIntelHex(text, kLimit, image);
    if (result == kelpie::HexResult::Ok && image.size() > kLimit) __builtin_trap();

    // The in-place form must agree, and keep the text when it refuses.
    std::vector<uint8_t> content = text;
    if (kelpie::ParseIntelHex(content, kLimit) != result) __builtin_trap();
    if (content != (result == kelpie::HexResult::Ok ? image : text)) __builtin_trap();
    return 0;
}
