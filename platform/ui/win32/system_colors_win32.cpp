/*
 * Maps the layer's colour roles to the system's current colours; an unknown role gives 0.
 */
#include "platform/ui/win32/win32_common.h"
#include "platform/ui/system_colors.h"

namespace ui {

Color SystemColor(SysColor role) {
    // The system's colours are already 0x00BBGGRR.
    switch (role) {
        case SysColor::WindowText: return GetSysColor(COLOR_WINDOWTEXT);
        case SysColor::ButtonFace: return GetSysColor(COLOR_BTNFACE);
        case SysColor::Highlight: return GetSysColor(COLOR_HIGHLIGHT);
        case SysColor::HighlightText: return GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    return 0;
}

}  // namespace ui
