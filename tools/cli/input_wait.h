// Waiting for input at the terminal and on the stop pipe: poll() on POSIX,
// the console on Windows.
#pragma once

#include <optional>
#include <string>

namespace cli {

// Waits up to ms for fd to become readable; true when it is. Without an fd
// (-1) it only waits.
bool WaitReadable(int fd, int ms);

// One line typed at the terminal, lower-cased, without its line end (an empty
// one at the end of input); nothing when Ctrl-C came first (which it takes).
std::optional<std::string> ReadTerminalLine();

}  // namespace cli
