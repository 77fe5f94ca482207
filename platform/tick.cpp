/*
 * Derives the wrapping tick and poll() timeouts from the monotonic millisecond clock.
 */
#include "platform/tick.h"

namespace platform {

uint32_t TickCount() { return uint32_t(MonotonicMs()); }

int Deadline::RemainingMs() const {
    if (at_ == UINT64_MAX) return -1;
    const uint64_t now = MonotonicMs();
    if (now >= at_) return 0;
    const uint64_t left = at_ - now;
    // Capped at INT32_MAX so the int handed to poll() cannot overflow.
    return left > 0x7FFFFFFF ? 0x7FFFFFFF : int(left);
}

}  // namespace platform
