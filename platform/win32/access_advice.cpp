#include "platform/access_advice.h"

namespace platform {

// Windows has no device groups or udev rules: a COM port it refuses is one
// that another program holds, which the open error already says.
std::string PermissionAdvice(const std::string&, const std::string&) { return ""; }

}  // namespace platform
