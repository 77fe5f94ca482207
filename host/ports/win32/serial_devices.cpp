// The COM ports of a Windows machine: every name the registry lists, with
// what SetupAPI knows of the device behind it.
#include <algorithm>
#include <cstdio>

#include "host/ports/serial_devices.h"
#include "platform/win32/com_ports.h"

namespace kelpie {

// Windows has no per-user device permissions; a port in use shows when it is opened.
void CheckAccess(SerialDevice& device) {
    device.accessible = true;
    device.whyNot.clear();
}

std::vector<SerialDevice> ListSerialDevices(const std::string&, const std::string&, const std::string&) {
    const std::vector<platform::ComPortDevice> known = platform::ListComPortDevices();
    std::vector<SerialDevice> devices;
    for (const std::string& name : platform::ListComPortNames()) {
        SerialDevice device;
        device.path = name;
        device.kind = "UART";
        const auto it = std::find_if(known.begin(), known.end(),
                                     [&](const platform::ComPortDevice& d) { return d.port == name; });
        if (it != known.end()) {
            device.detail = it->description;
            if (it->vendorId) {
                char id[16];
                std::snprintf(id, sizeof id, "%04x:%04x", it->vendorId, it->productId);
                device.kind = "USB serial";
                device.usbId = id;
                device.serialNumber = it->serialNumber;
            }
        }
        CheckAccess(device);
        devices.push_back(device);
    }
    std::sort(devices.begin(), devices.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return platform::ComPortNameLess(a.path, b.path); });
    devices.erase(std::unique(devices.begin(), devices.end(),
                              [](const SerialDevice& a, const SerialDevice& b) { return a.path == b.path; }),
                  devices.end());
    return devices;
}

}  // namespace kelpie
