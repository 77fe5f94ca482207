#include "tools/cli/system/input_wait.h"

#include <cctype>
#include <windows.h>

#include "tools/cli/system/interrupts.h"

namespace cli {

WakeableWait::WakeableWait() { event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr); }

WakeableWait::~WakeableWait() {
    if (event_) CloseHandle(event_);
}

void WakeableWait::Wake() {
    if (event_) SetEvent(event_);
}

// Nothing on Windows has an fd to wait on (a stop shows in Interrupted()):
// only the wake-up cuts the wait short.
bool WakeableWait::Wait(int, int ms) {
    if (event_)
        WaitForSingleObject(event_, DWORD(ms));
    else
        Sleep(DWORD(ms));
    return false;
}

// The console hands over a whole line (ending in CR LF) once Enter is
// pressed; Ctrl-C ends the read with nothing, and its handler runs on a
// thread of its own, so a read that ended empty waits briefly for it.
std::optional<std::string> ReadTerminalLine() {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    std::string line;
    for (;;) {
        char c = 0;
        DWORD n = 0;
        if (!ReadFile(in, &c, 1, &n, nullptr) || n == 0) {
            for (int i = 0; i < 20 && !Interrupted(); ++i) Sleep(10);
            if (TakeInterrupt()) return std::nullopt;
            return line;
        }
        if (Interrupted()) return std::nullopt;
        if (c == '\n') return line;
        if (c != '\r') line += char(std::tolower(static_cast<unsigned char>(c)));
    }
}

}  // namespace cli
