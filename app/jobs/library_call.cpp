/*
 * Runs one library call on an inner thread and publishes its end. Start joins any earlier inner
 * thread and raises the running flag before the new thread exists, so Running() is already true
 * when Start returns and the worker's polling loop cannot miss the call. Finish, run last on the
 * inner thread, stores the result and only then drops the flag.
 */
#include "app/jobs/library_call.h"

#include <atomic>

namespace kelpie {

int CallDumpInfo(LibraryCall& call, JobRequest& job) {
    call.Finish(DumpInfo(&job));
    return 0;
}

int CallUpdateMCU(LibraryCall& call, JobRequest& job, uint32_t updateFlags) {
    // Zero flags keep the plain UpdateMCU entry; any set flag goes through KelpieUpdate, with a
    // zeroed options block that carries its own size.
    if (updateFlags == 0) {
        call.Finish(UpdateMCU(&job));
        return 0;
    }
    KelpieUpdateOptions options{};
    options.size = sizeof options;
    options.flags = updateFlags;
    call.Finish(KelpieUpdate(&job, &options));
    return 0;
}

template <typename Body>
void LibraryCall::Start(Body body) {
    Join();
    std::atomic_ref<int32_t>(jobRunning_).store(1, std::memory_order_release);
    thread_ = std::thread(body);
}

void LibraryCall::StartDumpInfo(JobRequest& job) {
    Start([this, &job] { CallDumpInfo(*this, job); });
}

void LibraryCall::StartUpdateMCU(JobRequest& job, uint32_t updateFlags) {
    Start([this, &job, updateFlags] { CallUpdateMCU(*this, job, updateFlags); });
}

void LibraryCall::Finish(int32_t result) {
    // The result is in place before anyone can see the flag clear.
    std::atomic_ref<uint16_t>(jobResult_).store(uint16_t(result & 0xFFFF), std::memory_order_release);
    {
        std::lock_guard lock(mutex_);
        // Cleared under the same mutex that WaitForEnd's predicate runs under, so the notify
        // cannot fall between that check and the wait and be lost.
        std::atomic_ref<int32_t>(jobRunning_).store(0, std::memory_order_release);
    }
    ended_.notify_all();
}

bool LibraryCall::Running() const {
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(jobRunning_)).load(std::memory_order_acquire) != 0;
}

bool LibraryCall::WaitForEnd(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, timeout, [this] { return !Running(); });
}

uint16_t LibraryCall::Result() const {
    return std::atomic_ref<uint16_t>(const_cast<uint16_t&>(jobResult_)).load(std::memory_order_acquire);
}

void LibraryCall::Join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace kelpie
