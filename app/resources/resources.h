// The program's pictures, built in: the banner across the main window and the icon.
#pragma once

#include <cstdint>
#include <vector>

namespace kelpie {

// PNG file bytes.
std::vector<uint8_t> BannerImage();
std::vector<uint8_t> IconImage();

}  // namespace kelpie
