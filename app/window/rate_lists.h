// The baud rates and check rates the window offers: a part programmed
// through its boot ROM or its RAM loader takes 115200 alone; any other, the
// rates its link makes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kelpie_api.h"

namespace kelpie {

struct RateLists {
    std::vector<std::u16string> baud;   // "Auto" first where the target finds its own
    std::vector<std::u16string> check;
};

RateLists OfferedRates(const PartInfo* row, bool adapterPort);

// The USB bridge adapters, which the port list names VB60 and VB40.
bool IsAdapterPort(std::u16string_view port);

// The entry of `list` that means `rate` (0 for "Auto"), or -1.
int RateEntry(const std::vector<std::u16string>& list, int32_t rate);

}  // namespace kelpie
