// Whether a stream is a Windows console, and writing to one as UTF-16.
#pragma once

#include <cstdio>
#include <string_view>

namespace cli {

// Writes the UTF-8 text to the console the stream shows on and says true;
// false, having written nothing, when the stream is no console (a pipe, a
// file, or any stream on Linux).
bool WriteToConsole(FILE* stream, std::string_view text);

}  // namespace cli
