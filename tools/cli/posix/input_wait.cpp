/*
 * Waits on descriptors with poll() and reads terminal lines byte by byte, watching the interrupt
 * descriptor beside standard input so Ctrl-C ends a read.
 */
#include "tools/cli/input_wait.h"

#include <cctype>
#include <poll.h>
#include <unistd.h>

#include "tools/cli/interrupts.h"

namespace cli {

bool WaitReadable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    // A negative fd polls no descriptors, so the call just sleeps up to ms and returns false.
    return poll(&p, fd >= 0 ? 1 : 0, ms) > 0;
}

std::optional<std::string> ReadTerminalLine() {
    std::string line;
    for (;;) {
        pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {InterruptFd(), POLLIN, 0}};
        // A failed poll, such as one cut short by a signal, is simply retried.
        if (poll(p, 2, -1) < 0) continue;
        if (p[1].revents & POLLIN) {
            TakeInterrupt();
            return std::nullopt;
        }
        if (!(p[0].revents & (POLLIN | POLLHUP))) continue;
        char c = 0;
        const ssize_t n = read(STDIN_FILENO, &c, 1);
        // A read error or end of input returns whatever was gathered, possibly nothing.
        if (n <= 0 || c == '\n') return line;
        line += char(std::tolower(static_cast<unsigned char>(c)));
    }
}

}  // namespace cli
