// Why a port could not be opened, in the same words on every system.
#include "platform/access_advice.h"
#include "platform/serial_port.h"
#include "platform/system_error.h"

namespace platform {

// Each SerialOpenError gets a sentence that starts with the path. Only PermissionDenied appends
// advice, from PermissionAdvice for the same path.
std::string SerialOpenErrorText(const SerialOpenResult& result, const std::string& path) {
    switch (result.error) {
        case SerialOpenError::None: return path + " is open";
        case SerialOpenError::NotFound: return path + ": no such serial device (is the adapter plugged in?)";
        case SerialOpenError::Busy: return path + ": the port is in use by another program";
        case SerialOpenError::NotASerialPort: return path + ": not a serial device";
        case SerialOpenError::PermissionDenied: return path + ": permission denied" + PermissionAdvice(path);
        case SerialOpenError::Failed: break;
    }
    // Failed, and any value outside the listed cases, ends here with the system's sentence for
    // systemError, for example "/dev/ttyUSB0: " followed by SystemErrorText's words.
    return path + ": " + SystemErrorText(result.systemError);
}

}  // namespace platform
