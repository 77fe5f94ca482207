// What a message box does when no program installed a handler for it; each
// system has its own answer.
#pragma once

#include <cstdint>

namespace platform {

int32_t ShowUnhandledMessageBox(const char16_t* text, uint32_t style);

// True for a style that asks a yes/no question.
inline bool IsQuestionStyle(uint32_t style) { return (style & 0x0F) == 0x04; }

}  // namespace platform
