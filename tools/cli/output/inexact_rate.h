// Why an update was refused a rate the target's clock makes too far off, and
// which rates near it would work.
#pragma once

#include <cstdint>
#include <string>

#include "kelpie_api.h"

namespace cli {

// After an update ended with ResultBaudTooHigh: when the asked rate is one the
// target's clock makes too far off, a sentence in `language` that says by how
// much and names the nearest rates that work over this link; else empty.
std::string InexactRateText(const KelpieIdentity& id, int32_t partIndex, int32_t linkKind, uint32_t baudRate,
                            int32_t language);

}  // namespace cli
