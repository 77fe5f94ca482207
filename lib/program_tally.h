// How an update sends its image, and what it sent: every block, or only those
// that carry data where the job's own erase left the flash blank.
#pragma once

#include <cstdint>

namespace kelpie {

struct ProgramTally {
    bool skipBlank = false;
    uint32_t sent = 0;     // blocks (boot ROM) or data frames (loader) the target accepted
    uint32_t skipped = 0;  // all 0xFF and lying in flash this job erased: never sent
};

// True when all `count` bytes read 0xFF, as erased flash does.
inline bool AllBlank(const uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (bytes[i] != 0xFF) return false;
    return true;
}

}  // namespace kelpie
