// Ctrl-C on Windows: console control events, which the system delivers on a
// thread of its own. Ctrl-Break is taken as a stop request, as SIGTERM is on
// Linux. The second Ctrl-C ends kelpie.
#include "tools/cli/system/interrupts.h"

#include <atomic>
#include <cstdio>
#include <windows.h>

#include "tools/cli/output/console_text.h"

namespace cli {
namespace {

std::atomic<int> interruptCount{0};
std::atomic<bool> interrupted{false};
std::atomic<bool> installed{false};

BOOL WINAPI OnControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    interrupted.store(true);
    if (event == CTRL_C_EVENT && interruptCount.fetch_add(1) >= 1) {
        Write(stderr, "\nkelpie: aborted\n");
        std::fflush(stderr);
        return FALSE;  // the system's own handler ends the process
    }
    return TRUE;
}

}  // namespace

bool InstallInterruptHandler() {
    if (installed.load()) return true;
    if (!SetConsoleCtrlHandler(OnControl, TRUE)) return false;
    installed.store(true);
    return true;
}

int InterruptFd() { return -1; }

bool TakeInterrupt() { return interrupted.load(); }

bool Interrupted() { return interrupted.load(); }

// A broken pipe is a failed write on Windows already.
void IgnoreBrokenPipes() {}

// Console events never interrupt a thread's reads here.
SignalsBlocked::SignalsBlocked() : saved_() {}

SignalsBlocked::~SignalsBlocked() {}

}  // namespace cli
