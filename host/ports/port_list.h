// The ports a job can go to, as both front ends offer them: the two adapters
// first (VB60, VB40), then the system's serial devices, then the ports of
// running virtual targets. Each entry says what it is; the port itself is
// what a job is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/ports/serial_devices.h"

namespace kelpie {

struct PortChoice {
    enum class Kind { Adapter, SerialDevice, VirtualTarget };
    Kind kind = Kind::SerialDevice;
    std::string port;  // "VB60", "VB40" or a device path
    SerialDevice device;  // the device behind it: for an adapter, the one it is plugged in as
    // Adapters: plugged in (or pointed at a device through its variable).
    bool connected = true;
    std::string variable;  // HOPWIRE_PORT=... / SPANLINK_PORT=... when it points the adapter
    std::string part;      // a virtual target's part
    int pid = 0;           // a virtual target's process
};

std::vector<PortChoice> ListPortChoices();

// The device an adapter ("VB40", "VB60", any case) reaches as its library
// would find it: the one its variable points at, else the one plugged in;
// empty when none is.
std::string AdapterDevicePath(const std::string& adapter);

// What the entry is, in `language`: "USB serial, FT232R USB UART, serial
// A1B2C3" / "adapter, not connected" / "virtual target RZ-310" / "... no access".
std::string PortChoiceText(const PortChoice& choice, int32_t language);

// Which entry to choose at start-up: the port used last if it is still there,
// else the one connected adapter, else the one virtual target; -1 for none
// (never an adapter that is not connected).
int PreselectedPort(const std::vector<PortChoice>& choices, const std::string& lastPort);

}  // namespace kelpie
