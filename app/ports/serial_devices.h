// The serial devices of this system, and whether this user may open them.
#pragma once

#include <string>
#include <vector>

namespace kelpie {

struct SerialDevice {
    std::string path;
    std::string kind;      // "USB serial", "USB modem (ACM)", "UART", "virtual target"
    std::string detail;    // the driver, or the part a virtual target plays
    bool accessible = true;
    std::string whyNot;    // what to do when not accessible
};

// /dev/ttyUSB*, /dev/ttyACM* and the /dev/ttyS* that have a UART behind them,
// in name order. The sysfs folder is a parameter so the listing can be checked.
std::vector<SerialDevice> ListSerialDevices(const std::string& sysClassTty = "/sys/class/tty",
                                            const std::string& devFolder = "/dev");

// Fills accessible and whyNot for a device path.
void CheckAccess(SerialDevice& device);

}  // namespace kelpie
