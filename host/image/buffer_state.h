// What the code buffer holds.
#pragma once

#include <cstdint>

namespace kelpie {

enum class BufferState : uint8_t {
    Empty = 0,       // nothing loaded since start or since the part changed
    OneFile = 1,     // the image of one file
    MixedFile = 2,   // the images of two or more files, merged
    DeviceData = 3,  // what a successful Dump Info returned
};

}  // namespace kelpie
