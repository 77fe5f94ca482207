#include "tools/cli/system/console.h"

#include <windows.h>
#include <io.h>

#include <string>

#include "platform/utf.h"

namespace cli {

bool WriteToConsole(FILE* stream, std::string_view text) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
    // What the C library still holds goes first, in order.
    std::fflush(stream);
    const std::u16string wide = platform::Utf8ToUtf16(std::string(text));
    const wchar_t* at = reinterpret_cast<const wchar_t*>(wide.data());
    size_t left = wide.size();
    while (left > 0) {
        // The console takes a bounded amount in one call.
        DWORD piece = DWORD(left < 8192 ? left : 8192);
        if (piece < left && at[piece - 1] >= 0xD800 && at[piece - 1] < 0xDC00) --piece;  // a pair stays whole
        DWORD written = 0;
        if (!WriteConsoleW(handle, at, piece, &written, nullptr) || written == 0) break;
        at += written;
        left -= written;
    }
    return true;
}

}  // namespace cli
