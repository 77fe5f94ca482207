// Multi-line edits keep their text with "\r\n" line breaks, as callers write
// and count it, while the widget behind them holds one "\n" per break. These
// conversions keep positions of the two in step.
#pragma once

#include <string>
#include <string_view>

namespace ui {

// "\r\n", a lone "\r" and a lone "\n" each become one "\n".
std::u16string ToDisplayText(std::u16string_view text);
// Every "\n" of the display counts as the two units of "\r\n".
std::u16string FromDisplayText(std::u16string_view display);
int DisplayToTextPos(std::u16string_view display, int displayPos);
// A position inside a "\r\n" pair maps to the line break itself.
int TextToDisplayPos(std::u16string_view display, int textPos);

}  // namespace ui
