#include "lib/step_report.h"

#include <mutex>

namespace kelpie {
namespace {

std::mutex handlerMutex;
KelpieStepHandler currentHandler = nullptr;
void* currentContext = nullptr;

}  // namespace

void ReportStep(int32_t step, uint32_t value) {
    KelpieStepHandler handler;
    void* context;
    {
        std::lock_guard lock(handlerMutex);
        handler = currentHandler;
        context = currentContext;
    }
    if (handler) handler(context, step, value);
}

}  // namespace kelpie

extern "C" KELPIE_EXPORT void KelpieSetStepHandler(KelpieStepHandler handler, void* context) {
    std::lock_guard lock(kelpie::handlerMutex);
    kelpie::currentHandler = handler;
    kelpie::currentContext = context;
}
