// Text for people, in UTF-8, to standard output or standard error. A Windows
// console gets it as UTF-16, whatever its code page, so Chinese reads as
// Chinese; a pipe or a file gets the UTF-8 bytes, as on Linux.
#pragma once

#include <cstdio>
#include <string_view>

#if defined(__clang__)
#define KELPIE_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#elif defined(__GNUC__)
#define KELPIE_PRINTF_FORMAT(f, a) __attribute__((format(gnu_printf, f, a)))
#else
#define KELPIE_PRINTF_FORMAT(f, a)
#endif

namespace cli {

void Write(FILE* stream, std::string_view text);
void Print(FILE* stream, const char* format, ...) KELPIE_PRINTF_FORMAT(2, 3);

}  // namespace cli
