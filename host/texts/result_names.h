// The names of the result codes, for machine-readable output.
#pragma once

#include <cstdint>
#include <string>

namespace kelpie {

// "ResultPass" for 101 and so on; "Result<code>" for a code without a name.
std::string ResultName(int32_t code);

}  // namespace kelpie
