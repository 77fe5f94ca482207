/*
 * Passes each step to a handler, using the job's own when it has one and the process-wide one
 * otherwise. Each handler is kept under its own mutex. The exports set one handler or the other.
 */
#include "lib/step_report.h"

#include <mutex>

#include "lib/job_registry.h"

namespace kelpie {
namespace {

std::mutex processMutex;
HandlerSlot<KelpieStepHandler> processHandler;

}  // namespace

void ReportStep(JobContext& job, int32_t step, uint32_t value) {
    // The slot is copied under the lock and called after the lock is released. A handler can
    // therefore set handlers without blocking on these mutexes.
    HandlerSlot<KelpieStepHandler> slot;
    {
        std::lock_guard lock(job.mutex);
        slot = job.stepHandler;
    }
    if (!slot.handler) {
        std::lock_guard lock(processMutex);
        slot = processHandler;
    }
    if (slot.handler) slot.handler(slot.context, step, value);
}

}  // namespace kelpie

extern "C" KELPIE_EXPORT void KelpieSetStepHandler(KelpieStepHandler handler, void* context) {
    std::lock_guard lock(kelpie::processMutex);
    kelpie::processHandler = {handler, context};
}

extern "C" KELPIE_EXPORT int32_t KelpieSetJobStepHandler(const JobRequest* job, KelpieStepHandler handler,
                                                         void* context) {
    return kelpie::SetJobHandler(job, handler == nullptr,
                                 [&](kelpie::JobContext& j) { j.stepHandler = {handler, handler ? context : nullptr}; })
               ? 1
               : 0;
}
