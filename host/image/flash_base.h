// Where a part's flash lies in the address space its programs are linked for.
#pragma once

#include <cstdint>

namespace kelpie {

// Parts programmed through the RAM loader have an Arm core that sees its flash
// at 0x08000000; the boot ROM of the others counts its flash from 0.
constexpr uint32_t kLoaderPartFlashBase = 0x08000000;

constexpr uint32_t FlashBaseOf(int32_t updatePath) { return updatePath == 2 ? kLoaderPartFlashBase : 0; }

}  // namespace kelpie
