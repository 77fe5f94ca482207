// UTF-8 strings of the interfaces to and from the UTF-16 of the Win32 calls.
#pragma once

#include <string>

namespace platform {

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace platform
