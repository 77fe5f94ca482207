// Which link a port name means to the library.
#pragma once

#include <cstdint>
#include <string>

#include "kelpie_api.h"

namespace cli {

// "VB40" and "VB60" are the adapters; anything else is a serial device.
inline int32_t LinkKindOf(const std::string& port) {
    if (port == "VB60") return LinkVB60;
    if (port == "VB40") return LinkVB40;
    return LinkCom;
}

}  // namespace cli
