// The steps of a running call, told to the front end's handler as each begins.
#pragma once

#include <cstdint>

#include "kelpie_api.h"

namespace kelpie {

void ReportStep(int32_t step, uint32_t value = 0);

}  // namespace kelpie
