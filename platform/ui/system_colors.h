// The system's colours for the roles custom-drawn windows borrow.
#pragma once

#include "platform/ui/types.h"

namespace ui {

enum class SysColor { WindowText, ButtonFace, Highlight, HighlightText };

Color SystemColor(SysColor role);

}  // namespace ui
