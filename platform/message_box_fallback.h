// What a message box does when no program installed a handler for it; each
// system has its own answer.
#pragma once

#include <cstdint>

namespace platform {

// The answers, with the system's own values.
enum : int32_t { kBoxOk = 1, kBoxYes = 6, kBoxNo = 7 };

// Styles as the system has them: 0x00 OK only, 0x04 in the low bits Yes/No.
int32_t ShowUnhandledMessageBox(const char16_t* text, uint32_t style);

// True for a style that asks a yes/no question.
inline bool IsQuestionStyle(uint32_t style) { return (style & 0x0F) == 0x04; }

}  // namespace platform
