// The serial devices of this system, and whether this user may open them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelpie {

struct SerialDevice {
    std::string path;
    std::string kind;      // "USB serial", "USB modem (ACM)", "UART", "virtual target"
    std::string detail;    // the driver, or the part a virtual target plays
    bool accessible = true;
    std::string whyNot;    // what to do when not accessible
    // A device on USB: the USB device's ids as "vvvv:pppp", its serial number
    // (empty when it has none), and its stable name under /dev/serial/by-id/.
    std::string usbId;
    std::string usbName;  // the USB device's own name ("FT232R USB UART"); empty when it gives none
    std::string serialNumber;
    std::string byId;
};

// /dev/ttyUSB*, /dev/ttyACM* and the /dev/ttyS* that have a UART behind them,
// in name order. The folders are parameters so the listing can be checked.
std::vector<SerialDevice> ListSerialDevices(const std::string& sysClassTty = "/sys/class/tty",
                                            const std::string& devFolder = "/dev",
                                            const std::string& byIdFolder = "/dev/serial/by-id");

// One of the USB bridge adapters, and the device it is plugged in as.
struct AdapterPort {
    std::string name;     // "VB60", "VB40"
    std::string usbId;    // "1209:0002"
    std::optional<SerialDevice> device;  // empty when not connected
};

// VB60 first, then VB40, each with the first listed device of its USB id.
std::vector<AdapterPort> FindAdapters(const std::vector<SerialDevice>& devices);

// Fills accessible and whyNot for a device path.
void CheckAccess(SerialDevice& device);

}  // namespace kelpie
