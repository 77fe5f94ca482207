/*
 * Waits on a device together with a wake-up from another thread, and reads an answer line from the
 * terminal unless an interrupt comes first. WakeableWait keeps a non-blocking pipe: Wake puts a
 * byte in it, and Wait polls it beside the given fd and then empties it, so several wake-ups end
 * one wait together. ReadTerminalLine polls standard input beside the interrupt pipe and reads one
 * byte at a time.
 */
#include "tools/cli/system/input_wait.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "tools/cli/system/interrupts.h"

namespace cli {

WakeableWait::WakeableWait() {
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
}

WakeableWait::~WakeableWait() {
    for (int fd : pipe_)
        if (fd >= 0) close(fd);
}

void WakeableWait::Wake() {
    if (pipe_[1] < 0) return;
    const char one = 1;
    // A full pipe already holds a wake-up.
    while (write(pipe_[1], &one, 1) < 0 && errno == EINTR) {
    }
}

bool WakeableWait::Wait(int fd, int ms) {
    pollfd p[2] = {{fd, POLLIN, 0}, {pipe_[0], POLLIN, 0}};
    if (poll(p, 2, ms) <= 0) return false;
    if (p[1].revents & POLLIN) {
        char drain[64];
        while (read(pipe_[0], drain, sizeof drain) > 0) {
        }
    }
    // True on any event of the fd, including a hangup or an error.
    return p[0].revents != 0;
}

std::optional<std::string> ReadTerminalLine() {
    std::string line;
    for (;;) {
        pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {InterruptFd(), POLLIN, 0}};
        if (poll(p, 2, -1) < 0) continue;
        if (p[1].revents & POLLIN) {
            TakeInterrupt();
            return std::nullopt;
        }
        if (!(p[0].revents & (POLLIN | POLLHUP))) continue;
        char c = 0;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n <= 0 || c == '\n') return line;
        line += char(std::tolower(static_cast<unsigned char>(c)));
    }
}

}  // namespace cli
