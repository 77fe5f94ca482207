#include "platform/file_mode.h"

namespace platform {

// Access on Windows is by lists an administrator keeps, not by mode bits.
std::string WritableByOthers(const std::string&) { return {}; }

std::string ReadableByOthers(const std::string&) { return {}; }

}  // namespace platform
