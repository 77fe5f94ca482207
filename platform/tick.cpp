#include "platform/tick.h"

#include <cerrno>
#include <ctime>

namespace platform {

uint64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

uint32_t TickCount() { return uint32_t(MonotonicMs()); }

void SleepMs(uint32_t ms) {
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

int Deadline::RemainingMs() const {
    if (at_ == UINT64_MAX) return -1;
    const uint64_t now = MonotonicMs();
    if (now >= at_) return 0;
    const uint64_t left = at_ - now;
    return left > 0x7FFFFFFF ? 0x7FFFFFFF : int(left);
}

}  // namespace platform
