#include "platform/message_box_fallback.h"

#include <cstdio>
#include <windows.h>

#include "platform/utf.h"

namespace platform {

// A program with somewhere to write (a console, or output redirected) says what
// would have been asked and takes the safe answer, as on Linux; one without
// (started from Explorer, no console) asks in a message box of the system's.
// The styles and answers are the system's own values.
int32_t ShowUnhandledMessageBox(const char16_t* text, uint32_t style) {
    const bool question = IsQuestionStyle(style);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (GetConsoleWindow() != nullptr || (err != nullptr && err != INVALID_HANDLE_VALUE)) {
        std::fprintf(stderr, "%s%s\n", Utf16ToUtf8(text).c_str(), question ? " [No]" : "");
        std::fflush(stderr);
        return question ? kBoxNo : kBoxOk;
    }
    const int answer = MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(text), L"Kelpie", style | MB_TASKMODAL);
    if (answer == IDYES) return kBoxYes;
    if (answer == IDOK) return kBoxOk;
    return question ? kBoxNo : kBoxOk;
}

}  // namespace platform
