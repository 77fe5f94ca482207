// The serial ports the port list offers after the two adapters: the system's
// serial devices this user can open, then the ports of running virtual targets.
#pragma once

#include <string>
#include <vector>

namespace kelpie {

std::vector<std::string> ProbeSerialPorts();

}  // namespace kelpie
