/*
 * Writes text to a stdio stream, trying WriteToConsole first and falling back to fwrite.
 * Printf-style arguments are formatted into a string first.
 */
#include "tools/cli/output/console_text.h"

#include <cstdarg>
#include <string>

#include "tools/cli/system/console.h"

namespace cli {

void Write(FILE* stream, std::string_view text) {
    if (text.empty() || WriteToConsole(stream, text)) return;
    std::fwrite(text.data(), 1, text.size(), stream);
}

void Print(FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf, which measures the length, consumes args, so the second, formatting
    // pass needs this copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        std::string text(size_t(n) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(size_t(n));
        Write(stream, text);
    }
    va_end(again);
}

}  // namespace cli
