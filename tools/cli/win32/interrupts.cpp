// Ctrl-C on Windows: console control events, which the system delivers on a
// thread of its own. Ctrl-Break is taken as a stop request, as SIGTERM is on
// Linux. The second Ctrl-C ends kelpie together with the port processes it
// started.
#include "tools/cli/interrupts.h"

#include <atomic>
#include <cstdio>
#include <windows.h>

#include "tools/cli/win32/interrupt_event.h"

namespace cli {
namespace {

std::atomic<int> interruptCount{0};
std::atomic<bool> interrupted{false};
std::atomic<bool> installed{false};
std::atomic<HANDLE> interruptEvent{nullptr};

constexpr int kMaxAbort = 64;
std::atomic<DWORD> abortIds[kMaxAbort];
std::atomic<int> abortCount{0};

BOOL WINAPI OnControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    interrupted.store(true);
    if (const HANDLE wake = interruptEvent.load()) SetEvent(wake);
    if (event == CTRL_C_EVENT && interruptCount.fetch_add(1) >= 1) {
        for (int i = 0; i < abortCount.load(); ++i) {
            if (const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, abortIds[i].load())) {
                TerminateProcess(process, 130);
                CloseHandle(process);
            }
        }
        std::fputs("\nkelpie: aborted\n", stderr);
        std::fflush(stderr);
        return FALSE;  // the system's own handler ends the process
    }
    return TRUE;
}

BOOL WINAPI Ignore(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

}  // namespace

bool InstallInterruptHandler() {
    if (installed.load()) return true;
    if (!interruptEvent.load()) interruptEvent.store(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!SetConsoleCtrlHandler(OnControl, TRUE)) return false;
    installed.store(true);
    return true;
}

int InterruptFd() { return -1; }

bool TakeInterrupt() { return interrupted.load(); }

bool Interrupted() { return interrupted.load(); }

// A broken pipe is a failed write on Windows already.
void IgnoreBrokenPipes() {}

void SetAbortProcesses(const pid_t* pids, int count) {
    abortCount.store(0);
    if (count > kMaxAbort) count = kMaxAbort;
    for (int i = 0; i < count; ++i) abortIds[i].store(DWORD(pids[i]));
    abortCount.store(count);
}

HANDLE InterruptEvent() { return interruptEvent.load(); }

// Ctrl-Break as well, which a new process group still gets.
void LeaveInterruptsToTheParent() { SetConsoleCtrlHandler(Ignore, TRUE); }

// Console events never interrupt a thread's reads here.
SignalsBlocked::SignalsBlocked() : saved_() {}

SignalsBlocked::~SignalsBlocked() {}

}  // namespace cli
