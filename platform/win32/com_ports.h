// The COM ports of this Windows machine: the names the registry lists, and
// the USB ones with their USB ids from SetupAPI. Windows only; the Linux
// listing reads sysfs (host/ports/posix/, adapters/posix/).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The value data of HKLM\HARDWARE\DEVICEMAP\SERIALCOMM: every COM port the
// system has now, "COM1", "COM5", in the registry's order.
std::vector<std::string> ListComPortNames();

struct ComPortDevice {
    std::string port;          // "COM7"
    std::string description;   // the device's friendly name, or its description
    uint16_t vendorId = 0;     // 0 when not on USB
    uint16_t productId = 0;
    std::string serialNumber;  // from the device instance id, when it is a USB serial number
};

// The present devices of the Ports class that have a port name.
std::vector<ComPortDevice> ListComPortDevices();

// "COM2" before "COM10".
bool ComPortNameLess(const std::string& a, const std::string& b);

}  // namespace platform
