// Everything one caller's job touches: its link, what its handshakes found,
// its handlers and what it leaves for the caller to ask afterwards. Each
// JobRequest (by its address) has its own, so jobs of different requests run
// at once on different threads. A request keeps its context from call to
// call, as a caller that runs one job at a time has always seen the library
// keep its link settings and the target's identity between calls.
#pragma once

#include <atomic>
#include <mutex>

#include "kelpie_api.h"
#include "lib/device_identity.h"
#include "lib/link.h"

namespace kelpie {

// A caller's handler and its context pointer.
template <typename Handler>
struct HandlerSlot {
    Handler handler = nullptr;
    void* context = nullptr;
};

// What the caller may ask of a job while it runs and after it ended.
struct JobNotes {
    bool linkLost = false;  // the port or adapter went away during the call
    KelpieIdentity identity{0, 0, 0, 0, -1, KelpieProtectUnknown, 0, 0, -1, -1};
};

struct JobContext {
    // The request of the running call; null between calls. Only the thread
    // that runs the call reads through it.
    JobRequest* request = nullptr;
    LinkState link;
    // Fields a handshake does not get to keep what an earlier handshake of
    // this request found (0 for a request the library has not seen).
    DeviceIdentity identity;

    // Guards what other threads read or set: the notes and the handlers.
    mutable std::mutex mutex;
    JobNotes notes;
    HandlerSlot<KelpieStepHandler> stepHandler;
    HandlerSlot<KelpieMessageBoxHandler> messageBoxHandler;
    std::atomic<bool> running{false};

    JobContext() = default;
    JobContext(const JobContext&) = delete;
    JobContext& operator=(const JobContext&) = delete;

    bool HasHandlers() const { return stepHandler.handler || messageBoxHandler.handler; }
};

}  // namespace kelpie
