// libFuzzer target for the HEX reader: any bytes at all, as a file's content.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/image/hex_refusal_text.h"
#include "host/image/intel_hex.h"

namespace {

// The largest flash of the catalogue: what a load would allow at offset 0.
constexpr uint32_t kLimit = 0x20800;

// Lines as the reader counts them: CR LF, a lone CR and a lone LF each end one.
uint64_t LineCount(const std::vector<uint8_t>& text) {
    uint64_t lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (text[i] == '\r' || text[i] == '\n') ++lines;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> text(data, data + size);
    std::vector<uint8_t> image;
    kelpie::HexRefusal refusal;
    const kelpie::HexResult result = kelpie::ParseIntelHex(text, kLimit, image, &refusal);
    if (refusal.reason != result) __builtin_trap();
    if (result == kelpie::HexResult::Ok && image.size() > kLimit) __builtin_trap();
    if (result != kelpie::HexResult::Ok && !image.empty()) __builtin_trap();  // a refusal builds nothing
    // A broken file names a line of the text, and a sentence for it.
    const bool lineExpected = result != kelpie::HexResult::Ok && result != kelpie::HexResult::SpanTooLarge;
    if (lineExpected != (refusal.line != 0) || refusal.line > LineCount(text)) __builtin_trap();
    if ((result != kelpie::HexResult::Ok) == kelpie::HexRefusalText(refusal, 0).empty()) __builtin_trap();
    if ((result != kelpie::HexResult::Ok) == kelpie::HexRefusalText(refusal, 1).empty()) __builtin_trap();

    // The in-place form must agree, and keep the text when it refuses.
    std::vector<uint8_t> content = text;
    if (kelpie::ParseIntelHex(content, kLimit) != result) __builtin_trap();
    if (content != (result == kelpie::HexResult::Ok ? image : text)) __builtin_trap();
    return 0;
}
