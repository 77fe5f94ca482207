// The two cells of the request block that the library shares with the
// program's threads, read and written whole and atomically.
#pragma once

#include <atomic>
#include <cstdint>

#include "kelpie_api.h"

namespace kelpie {

inline int16_t ProgressOf(const JobRequest& job) {
    return std::atomic_ref<int16_t>(*job.progress).load(std::memory_order_acquire);
}
inline void SetProgress(JobRequest& job, int16_t value) {
    std::atomic_ref<int16_t>(*job.progress).store(value, std::memory_order_release);
}
inline void SetStop(JobRequest& job, int32_t value) {
    std::atomic_ref<int32_t>(*job.stopFlag).store(value, std::memory_order_release);
}
inline int32_t StopOf(const JobRequest& job) {
    return std::atomic_ref<int32_t>(*job.stopFlag).load(std::memory_order_acquire);
}

}  // namespace kelpie
