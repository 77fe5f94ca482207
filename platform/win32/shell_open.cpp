#include "platform/shell_open.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/wide_text.h"

namespace platform {

// The shell's "open" of the address: the user's browser for a web page.
bool ShellOpen(const std::string& address) {
    const HINSTANCE r = ShellExecuteW(nullptr, L"open", Widen(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(r) > 32;
}

}  // namespace platform
