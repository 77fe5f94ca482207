// The update both program benchmarks time on the boot-ROM path: the largest
// boot-ROM part, its whole flash, at 115200 with the handshake, and the fixed
// 600 ms pause of the rate switch that the wire minimum includes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

inline constexpr const char* kLargestBootRomPart = "RZ-335";
inline constexpr int32_t kLargestBootRomPartIndex = 4;
inline constexpr int32_t kLargestBootRomRate = 115200;
inline constexpr double kRateSwitchPauseSeconds = 0.6;

inline std::vector<uint8_t> LargestBootRomImage() {
    std::vector<uint8_t> image(0x20800);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 37 + (i >> 9));
    return image;
}

}  // namespace bench
