#include "app/window/port_probe.h"

#include "host/ports/announced_targets.h"
#include "host/ports/serial_devices.h"
#include "platform/serial_port.h"

namespace kelpie {

std::vector<std::string> ProbeSerialPorts() {
    std::vector<std::string> ports;
    for (SerialDevice& device : ListSerialDevices()) {
        // Listed only when it can be opened now: not missing, not held by another program.
        const platform::SerialOpenResult opened = platform::SerialOpen(device.path);
        if (opened.fd < 0) continue;
        platform::SerialClose(opened.fd);
        ports.push_back(device.path);
    }
    for (const AnnouncedTarget& target : ListAnnouncedTargets()) ports.push_back(target.port);
    return ports;
}

}  // namespace kelpie
