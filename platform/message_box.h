// Modal message boxes for code that must ask the user something but has no
// window of its own. Whoever owns the screen installs a handler.
#pragma once

#include <cstdint>

#include "kelpie_api.h"

namespace platform {

// Shows text with the style (MessageBoxOk, MessageBoxYesNoQuestion) and
// returns MessageBoxIdOk, MessageBoxIdYes or MessageBoxIdNo. Blocks until
// answered.
int32_t ShowMessageBox(const char16_t* text, uint32_t style);

}  // namespace platform
