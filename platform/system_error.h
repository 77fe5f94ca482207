// The system's own sentence for an error code: errno on POSIX, GetLastError()
// on Windows.
#pragma once

#include <string>

namespace platform {

std::string SystemErrorText(int error);

}  // namespace platform
