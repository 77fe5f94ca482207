// The baud lists hold decimal texts ("115200") and "Auto"; a job reads the
// leading digits of the selected one.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelpie {

// Leading decimal digits as a number; none (as in "Auto") gives 0, and a
// number beyond the 32-bit range gives the largest one.
int32_t BaudFromText(std::u16string_view text);

}  // namespace kelpie
