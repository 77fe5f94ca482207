/*
 * Passes each message box to the handler registered through KelpieSetMessageBoxHandler, or to the
 * system's fallback when none is set. Handler and context are read as a pair under the mutex but
 * called outside it, so a handler that waits for the user holds no lock.
 */
#include "platform/message_box.h"

#include <mutex>

#include "platform/message_box_fallback.h"

namespace platform {
namespace {

std::mutex handlerMutex;
KelpieMessageBoxHandler currentHandler = nullptr;
void* currentContext = nullptr;

}  // namespace

int32_t ShowMessageBox(const char16_t* text, uint32_t style) {
    KelpieMessageBoxHandler handler;
    void* context;
    {
        std::lock_guard lock(handlerMutex);
        handler = currentHandler;
        context = currentContext;
    }
    // A null text reaches either receiver as an empty one.
    if (handler) return handler(context, text ? text : u"", style);
    return ShowUnhandledMessageBox(text ? text : u"", style);
}

}  // namespace platform

extern "C" KELPIE_EXPORT void KelpieSetMessageBoxHandler(KelpieMessageBoxHandler handler, void* context) {
    std::lock_guard lock(platform::handlerMutex);
    platform::currentHandler = handler;
    platform::currentContext = context;
}
