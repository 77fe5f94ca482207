// The first Ctrl-C or Ctrl-Break as something to wait on beside other events
// (set, and left set, once a stop was requested); null before the handler is
// installed.
#pragma once

#include <windows.h>

namespace cli {

HANDLE InterruptEvent();

}  // namespace cli
