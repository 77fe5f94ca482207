// What the Win32 backend's files share: text conversions, the module, the
// message pump that every loop of the layer uses, fonts as GDI handles.
#pragma once

// The layer's own names first: the system's header makes macros of some
// (IDOK, MB_OK, BN_CLICKED with the same values; MessageBox, GetWindowText
// and the like as their A/W variants, undone below).
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/custom_window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/font.h"
#include "platform/ui/paint_surface.h"
#include "platform/ui/prompts.h"
#include "platform/ui/recording_surface.h"
#include "platform/ui/system_colors.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/types.h"
#include "platform/ui/ui_thread.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>

#undef MessageBox
#undef GetWindowText
#undef SetWindowText
#undef GetDlgItemText
#undef SetDlgItemText
#undef DrawText

#include <string>
#include <string_view>

namespace ui::win32 {

inline const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline std::u16string U16(const wchar_t* s, size_t n) { return std::u16string(reinterpret_cast<const char16_t*>(s), n); }
inline std::u16string U16(const wchar_t* s) { return s ? U16(s, wcslen(s)) : std::u16string(); }
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
std::u16string WindowText(HWND hwnd);
inline Rect FromRECT(const RECT& r) { return {int(r.left), int(r.top), int(r.right), int(r.bottom)}; }
inline RECT ToRECT(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// This library's own module, for its window classes.
HINSTANCE Module();

// One message through the dialog manager of the dialog it belongs to (Tab,
// Enter, Esc), or translated and dispatched.
void DispatchOne(MSG& msg);
// The layer's dialogs, which the pump hands to the dialog manager.
void AddDialogWindow(HWND hwnd);
void RemoveDialogWindow(HWND hwnd);

// The message-only window of the UI thread (calls posted onto the thread).
HWND UiThreadWindow();

// A GDI font for the description, kept for the life of the process.
HFONT FontHandle(const Font& font);
// A font like `font` (its size and weight) whose own glyphs draw every
// Chinese character of text; `font` itself when it has them, or when no
// installed face does. The system's UI and fixed-pitch faces often have no
// Chinese and rely on font linking, which a system may not set up.
HFONT FontDrawing(HFONT font, std::u16string_view text);
LOGFONTW LogFontOf(const Font& font);

// Modifiers an injected input event carries (the test driver's), else the keyboard's.
Modifiers KeyboardModifiers();
Key FromVirtualKey(WPARAM vk);

}  // namespace ui::win32
