// Conversions between the UTF-16 strings of the interfaces and UTF-8 files and terminals.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Invalid sequences become U+FFFD; nothing is dropped silently.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// A file name held as UTF-8 as a path the system opens: the same bytes on
// Linux, the UTF-16 name on Windows (whose narrow file calls take the ANSI
// code page). Never throws: on Windows a sequence that is not UTF-8 becomes
// U+FFFD, which names no file there is.
std::filesystem::path PathFromUtf8(std::string_view name);

// fopen for a file name held as UTF-8, by the same rule.
std::FILE* OpenFileUtf8(const std::string& name, const char* mode);

}  // namespace platform
