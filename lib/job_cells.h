// The cells a job shares with the caller's threads: the stop request it
// polls and the progress it reports. Read and written whole, atomically.
#pragma once

#include <atomic>
#include <cstdint>

#include "kelpie_api.h"

namespace kelpie {

inline bool StopRequested(const JobRequest* job) {
    return job->stopFlag && std::atomic_ref<int32_t>(*job->stopFlag).load(std::memory_order_acquire) == 1;
}

inline void StoreProgress(const JobRequest* job, int16_t value) {
    if (job->progress) std::atomic_ref<int16_t>(*job->progress).store(value, std::memory_order_release);
}

}  // namespace kelpie
