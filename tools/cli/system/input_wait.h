// Waiting for input at the terminal and on the stop pipe: poll() on POSIX,
// the console on Windows.
#pragma once

#include <optional>
#include <string>

namespace cli {

// A wait that another thread can cut short: the library's thread when its
// call ends or it asks something, so the watcher need not look every few
// milliseconds to notice either.
class WakeableWait {
public:
    WakeableWait();
    ~WakeableWait();
    WakeableWait(const WakeableWait&) = delete;
    WakeableWait& operator=(const WakeableWait&) = delete;

    // From any thread: the current or the next Wait returns at once.
    void Wake();
    // Waits up to ms for fd to become readable (-1: none) or for Wake(); true
    // when fd is readable.
    bool Wait(int fd, int ms);

private:
    void* event_ = nullptr;   // Windows
    int pipe_[2] = {-1, -1};  // POSIX
};

// One line typed at the terminal, lower-cased, without its line end (an empty
// one at the end of input); nothing when Ctrl-C came first (which it takes).
std::optional<std::string> ReadTerminalLine();

}  // namespace cli
