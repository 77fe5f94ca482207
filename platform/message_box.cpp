#include "platform/message_box.h"

#include <cstdio>
#include <mutex>

#include "platform/utf.h"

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
    if (handler) return handler(context, text ? text : u"", style);
    // Nobody to ask: say what would have been asked, and take the safe answer.
    const bool question = (style & 0x0F) == 0x04;
    std::fprintf(stderr, "%s%s\n", Utf16ToUtf8(text ? text : u"").c_str(), question ? " [No]" : "");
    return question ? MessageBoxIdNo : MessageBoxIdOk;
}

}  // namespace platform

extern "C" KELPIE_EXPORT void KelpieSetMessageBoxHandler(KelpieMessageBoxHandler handler, void* context) {
    std::lock_guard lock(platform::handlerMutex);
    platform::currentHandler = handler;
    platform::currentContext = context;
}
