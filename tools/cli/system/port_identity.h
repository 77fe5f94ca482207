// Which device a port name reaches, so that one device given under two names
// (a link, another path to it; COM5 and \\.\com5) is known as given twice.
#pragma once

#include <string>

namespace cli {

// The same text for every name of one device; the name itself for a device
// that is not there (it fails on its own when opened) and for the adapters.
std::string PortIdentity(const std::string& port);

}  // namespace cli
