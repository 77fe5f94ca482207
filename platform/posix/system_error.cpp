/*
 * Turns an errno value into the C library's text for it.
 */
#include "platform/system_error.h"

#include <cstring>

namespace platform {

std::string SystemErrorText(int error) { return std::strerror(error); }

}  // namespace platform
