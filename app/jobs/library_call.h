// One blocking call into the library, made on an inner thread so that the
// job's worker can animate the window meanwhile. The worker learns of the end
// from the running flag, and is woken at once when it clears.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "kelpie_api.h"

namespace kelpie {

class LibraryCall {
public:
    LibraryCall() = default;
    ~LibraryCall() { Join(); }
    LibraryCall(const LibraryCall&) = delete;
    LibraryCall& operator=(const LibraryCall&) = delete;

    // Sets the running flag, then starts CallDumpInfo / CallUpdateMCU.
    void StartDumpInfo(JobRequest& job);
    // With `updateFlags` (KelpieUpdate's), KelpieUpdate instead.
    void StartUpdateMCU(JobRequest& job, uint32_t updateFlags = 0);

    bool Running() const;
    // Waits until the call has ended or `timeout` has passed; true when it has ended.
    bool WaitForEnd(std::chrono::milliseconds timeout);
    // The low 16 bits of what the library returned; valid once Running() is false.
    uint16_t Result() const;
    // After the end: lets the inner thread go.
    void Join();

    // The inner threads' bodies: the result first, then the running flag.
    void Finish(int32_t result);

private:
    template <typename Body>
    void Start(Body body);

    int32_t jobRunning_ = 0;
    uint16_t jobResult_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    std::thread thread_;
};

// The inner threads: each makes its call with the window's request block.
int CallDumpInfo(LibraryCall& call, JobRequest& job);
int CallUpdateMCU(LibraryCall& call, JobRequest& job, uint32_t updateFlags = 0);

}  // namespace kelpie
