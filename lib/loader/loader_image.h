// The RAM loader images the library carries, found by the part's image id.
#pragma once

#include <cstdint>

namespace kelpie {

struct LoaderImage {
    const uint8_t* data;
    uint32_t size;
};

// The image with this id, or nullptr when the library carries none.
const LoaderImage* FindLoaderImage(uint32_t id);

}  // namespace kelpie
