// The monotonic clock and sleep on Windows.
#include <windows.h>

#include "platform/tick.h"

namespace platform {

uint64_t MonotonicMs() {
    static const uint64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return uint64_t(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const uint64_t ticks = uint64_t(now.QuadPart);
    // Splitting into seconds and a remainder keeps ticks*1000 from overflowing. For example, at
    // frequency 10,000,000 and ticks 25,000,000: 2000 + 500 = 2500 ms.
    return ticks / frequency * 1000u + ticks % frequency * 1000u / frequency;
}

void SleepMs(uint32_t ms) { Sleep(ms); }

}  // namespace platform
