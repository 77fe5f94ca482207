#include "host/image/check_sum.h"

#include <cstdio>

namespace kelpie {
namespace {

std::u16string Widen(const char* text) {
    std::u16string out;
    for (; *text; ++text) out += static_cast<char16_t>(*text);
    return out;
}

}  // namespace

uint16_t CheckSum(std::span<const uint8_t> bytes) {
    // A wider accumulator cannot overflow for any buffer a 32-bit length allows;
    // only its low 16 bits count.
    uint64_t sum = 0;
    for (const uint8_t b : bytes) sum += b;
    return static_cast<uint16_t>(sum);
}

std::u16string CheckSumText(uint16_t checkSum) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(checkSum));
    return Widen(text);
}

std::u16string FileSizeText(uint32_t length) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(length));
    return Widen(text);
}

}  // namespace kelpie
