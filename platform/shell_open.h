// Opening an address the way the desktop does (the user's browser for a web
// page), without waiting for the program that shows it.
#pragma once

#include <string>

namespace platform {

// Hands `address` to xdg-open as one argument, never through a shell. Returns
// true once xdg-open runs; false when it could not be started.
bool ShellOpen(const std::string& address);

}  // namespace platform
