/*
 * Copies the built-in banner and icon PNG bytes, declared here as external arrays with their
 * sizes, into new vectors.
 */
#include "app/resources/resources.h"

namespace kelpie {

extern const uint8_t kBannerPng[];
extern const uint32_t kBannerPngSize;
extern const uint8_t kIconPng[];
extern const uint32_t kIconPngSize;

std::vector<uint8_t> BannerImage() { return {kBannerPng, kBannerPng + kBannerPngSize}; }
std::vector<uint8_t> IconImage() { return {kIconPng, kIconPng + kIconPngSize}; }

}  // namespace kelpie
