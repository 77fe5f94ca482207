/*
 * Keeps the read-only attribute of a file's side files, named by the suffixes of kSideFiles, in
 * step with the file's own, and reports a side file that is read-only. Both return an empty string
 * when all is well, or a sentence naming the side file and the trouble.
 */
#include <windows.h>

#include "platform/win32/wide_text.h"
#include "records/system_parts.h"

namespace records {
namespace {

// The attributes of a file, or INVALID_FILE_ATTRIBUTES when there is none.
DWORD Attributes(const std::string& path) { return GetFileAttributesW(platform::Widen(path).c_str()); }

// A missing file counts as not read-only.
bool ReadOnly(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Trailing line breaks and spaces are trimmed from the system's message. Without a message the
// text is "error " followed by the code.
std::string SystemText(DWORD code) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = text ? text : L"";
    if (text) LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ')) wide.pop_back();
    return wide.empty() ? "error " + std::to_string(code) : platform::Narrow(wide);
}

}  // namespace

// On Windows what keeps a file from being written is its read-only
// attribute: a side file takes the file's.
std::string AlignSideFiles(const std::string& path) {
    const DWORD file = Attributes(path);
    // A missing file leaves its side files as they are.
    if (file == INVALID_FILE_ATTRIBUTES) return "";
    for (const char* suffix : kSideFiles) {
        const std::string side = path + suffix;
        const DWORD attributes = Attributes(side);
        if (attributes == INVALID_FILE_ATTRIBUTES || ReadOnly(attributes) == ReadOnly(file)) continue;
        // Only the read-only bit is set or cleared, and the other attributes are kept. Missing or
        // already matching side files were skipped just above.
        const DWORD wanted = ReadOnly(file) ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~FILE_ATTRIBUTE_READONLY;
        // The first side file that cannot be changed ends the loop with the system's reason.
        if (!SetFileAttributesW(platform::Widen(side).c_str(), wanted))
            return side + (ReadOnly(attributes) ? " is read-only" : " is writable") + ", not as the file is, " +
                   "and cannot be changed: " + SystemText(GetLastError());
    }
    return "";
}

std::string UnwritableSideFile(const std::string& path) {
    for (const char* suffix : kSideFiles) {
        const std::string side = path + suffix;
        // Reports the first read-only side file, in the order of kSideFiles.
        if (ReadOnly(Attributes(side))) return side + " cannot be written: it is read-only";
    }
    return "";
}

}  // namespace records
