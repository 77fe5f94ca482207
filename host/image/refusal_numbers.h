// Numbers as a refusal's sentence writes them, the same for every image format.
#pragma once

#include <cstdint>
#include <string>

namespace kelpie {

inline std::u16string DecimalText(uint64_t n) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
        n /= 10;
    } while (n != 0);
    return digits;
}

// "0x08000000": eight digits, upper case.
inline std::u16string HexText32(uint32_t n) {
    std::u16string digits;
    for (int shift = 28; shift >= 0; shift -= 4) digits += u"0123456789ABCDEF"[(n >> shift) & 0xF];
    return u"0x" + digits;
}

}  // namespace kelpie
