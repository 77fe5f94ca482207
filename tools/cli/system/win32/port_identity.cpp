#include "tools/cli/system/port_identity.h"

#include <cctype>

namespace cli {

// COM names are case-blind and may come with the device namespace's prefix
// or the old device name's colon.
std::string PortIdentity(const std::string& port) {
    std::string name = port;
    if (name.rfind("\\\\.\\", 0) == 0) name = name.substr(4);
    if (name.size() > 1 && name.back() == ':') name.pop_back();
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace cli
