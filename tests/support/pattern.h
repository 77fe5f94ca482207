// Image bytes for the end-to-end tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

// Bytes that cannot be mistaken for erased flash or for a shifted copy.
inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed = 7) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t((i * 131 + seed) ^ (i >> 8));
    return bytes;
}

}  // namespace testsupport
