/*
 * Routes the library's message boxes to the job's handler, else to the process-wide one, else to
 * the platform's fallback. Each slot is copied under its own mutex and called after that lock is
 * released, so a handler that blocks holds no lock.
 */
#include "lib/message_boxes.h"

#include <mutex>

#include "lib/job_registry.h"
#include "platform/message_box_fallback.h"

namespace kelpie {
namespace {

std::mutex processMutex;
HandlerSlot<KelpieMessageBoxHandler> processHandler;

// The fallback's answer is returned as is, so its ids must equal the library's own.
static_assert(int32_t(MessageBoxIdOk) == platform::kBoxOk && int32_t(MessageBoxIdYes) == platform::kBoxYes &&
              int32_t(MessageBoxIdNo) == platform::kBoxNo);

}  // namespace

int32_t ShowMessageBox(JobContext& job, const char16_t* text, uint32_t style) {
    if (!text) text = u"";
    HandlerSlot<KelpieMessageBoxHandler> slot;
    {
        std::lock_guard lock(job.mutex);
        slot = job.messageBoxHandler;
    }
    if (!slot.handler) {
        std::lock_guard lock(processMutex);
        slot = processHandler;
    }
    // The handler's context is the one stored with it.
    if (slot.handler) return slot.handler(slot.context, text, style);
    return platform::ShowUnhandledMessageBox(text, style);
}

}  // namespace kelpie

extern "C" KELPIE_EXPORT void KelpieSetMessageBoxHandler(KelpieMessageBoxHandler handler, void* context) {
    std::lock_guard lock(kelpie::processMutex);
    kelpie::processHandler = {handler, context};
}

extern "C" KELPIE_EXPORT int32_t KelpieSetJobMessageBoxHandler(const JobRequest* job, KelpieMessageBoxHandler handler,
                                                               void* context) {
    return kelpie::SetJobHandler(job, handler == nullptr,
                                 [&](kelpie::JobContext& j) {
                                     // Clearing the handler also drops its context; the call
                                     // returns 1 only when SetJobHandler succeeds.
                                     j.messageBoxHandler = {handler, handler ? context : nullptr};
                                 })
               ? 1
               : 0;
}
