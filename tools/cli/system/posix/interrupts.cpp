/*
 * Turns SIGINT and SIGTERM into a flag and a byte in a non-blocking pipe that waits can poll. A
 * second SIGINT prints a notice and ends the process by the signal's default action.
 * InstallInterruptHandler must run first, or InterruptFd is -1. TakeInterrupt empties the pipe and
 * reports the flag, which stays set. SignalsBlocked saves the thread's mask into its own storage,
 * blocks the stop signals and restores the mask when it is destroyed.
 */
#include "tools/cli/system/interrupts.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace cli {
namespace {

int pipeFds[2] = {-1, -1};
std::atomic<int> interruptCount{0};
std::atomic<bool> interrupted{false};

void Write(int fd, const char* text) {
    const ssize_t ignored = write(fd, text, std::strlen(text));
    (void)ignored;
}

// Only async-signal-safe calls in here.
void OnInterrupt(int signal) {
    const int saved = errno;
    interrupted.store(true);
    // fetch_add gives 0 on the first SIGINT, which only writes to the pipe; from the second on, it
    // aborts.
    if (signal == SIGINT && interruptCount.fetch_add(1) >= 1) {
        Write(STDERR_FILENO, "\nkelpie: aborted\n");
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigaction(SIGINT, &dfl, nullptr);
        raise(SIGINT);  // delivered when the handler returns: the shell sees the signal
    } else {
        Write(pipeFds[1], "i");
    }
    errno = saved;
}

}  // namespace

bool InstallInterruptHandler() {
    if (pipeFds[0] >= 0) return true;
    // Non-blocking, so the handler's write never stalls and the drain in TakeInterrupt stops once
    // the pipe is empty.
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}

int InterruptFd() { return pipeFds[0]; }

bool TakeInterrupt() {
    char buffer[64];
    while (pipeFds[0] >= 0 && read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
    return interrupted.load();
}

bool Interrupted() { return interrupted.load(); }

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

static_assert(sizeof(sigset_t) <= 128 && alignof(sigset_t) <= 8);

SignalsBlocked::SignalsBlocked() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int s : {SIGINT, SIGTERM, SIGCHLD, SIGPIPE}) sigaddset(&stops, s);
    pthread_sigmask(SIG_BLOCK, &stops, reinterpret_cast<sigset_t*>(saved_));
}

SignalsBlocked::~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_), nullptr); }

}  // namespace cli
