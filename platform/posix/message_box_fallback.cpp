#include "platform/message_box_fallback.h"

#include <cstdio>

#include "platform/utf.h"

namespace platform {

// Nobody to ask: say what would have been asked, and take the safe answer.
int32_t ShowUnhandledMessageBox(const char16_t* text, uint32_t style) {
    const bool question = IsQuestionStyle(style);
    std::fprintf(stderr, "%s%s\n", Utf16ToUtf8(text).c_str(), question ? " [No]" : "");
    return question ? kBoxNo : kBoxOk;
}

}  // namespace platform
