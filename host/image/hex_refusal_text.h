// The sentence that tells why a HEX file was refused: "line 129: checksum mismatch".
#pragma once

#include <cstdint>
#include <string>

#include "host/image/intel_hex.h"

namespace kelpie {

// English for language 0, Simplified Chinese for any other. A refusal without a
// line (a span too large) gives the reason alone; Ok gives an empty text.
std::u16string HexRefusalText(const HexRefusal& refusal, int32_t language);

}  // namespace kelpie
