// The first Ctrl-C or Ctrl-Break as something to wait on beside other events
// (set, and left set, once a stop was requested); null before the handler is
// installed.
#pragma once

#include <windows.h>

namespace cli {

HANDLE InterruptEvent();

// A port's process: the console's Ctrl-C and Ctrl-Break are its parent's to
// hear; it ends its passes when the parent passes the stop on.
bool IgnoreConsoleInterrupts();

}  // namespace cli
