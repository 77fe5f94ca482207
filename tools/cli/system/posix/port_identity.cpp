/*
 * Character devices are named by their device number, so every path to one device matches.
 */
#include "tools/cli/system/port_identity.h"

#include <sys/stat.h>

namespace cli {

std::string PortIdentity(const std::string& port) {
    struct stat s {};
    if (stat(port.c_str(), &s) != 0 || !S_ISCHR(s.st_mode)) return port;
    return "device " + std::to_string(static_cast<unsigned long long>(s.st_rdev));
}

}  // namespace cli
