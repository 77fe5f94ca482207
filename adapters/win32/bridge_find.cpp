// Finding an adapter on Windows: the COM port of the USB device with these
// ids, from SetupAPI; the override variable names a COM port ("COM7").
#include <algorithm>
#include <cstdlib>

#include "adapters/bridge_port.h"
#include "platform/win32/com_ports.h"

namespace adapters {

std::optional<std::string> FindBridgeTty(uint32_t vendorId, uint32_t productId, const char* overrideVariable,
                                         const std::string&) {
    if (overrideVariable) {
        if (const char* named = std::getenv(overrideVariable); named && *named) return std::string(named);
    }
    std::vector<std::string> matches;
    for (const platform::ComPortDevice& device : platform::ListComPortDevices())
        if (device.vendorId == vendorId && device.productId == productId) matches.push_back(device.port);
    if (matches.empty()) return std::nullopt;
    // The lowest port number, so the choice is stable.
    return *std::min_element(matches.begin(), matches.end(), platform::ComPortNameLess);
}

}  // namespace adapters
