// Time: a wrapping 32-bit millisecond tick, sleep, and deadlines.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary start; wraps after about 49.7 days.
uint32_t TickCount();
void SleepMs(uint32_t ms);
uint64_t MonotonicMs();

// A point in time to wait until; Never() waits without limit.
class Deadline {
public:
    static Deadline In(uint64_t ms) { return Deadline(MonotonicMs() + ms); }
    static Deadline Never() { return Deadline(UINT64_MAX); }
    bool Expired() const { return at_ != UINT64_MAX && MonotonicMs() >= at_; }
    // For poll(): -1 without limit, else the milliseconds left (capped).
    int RemainingMs() const;

private:
    explicit Deadline(uint64_t at) : at_(at) {}
    uint64_t at_;
};

}  // namespace platform
