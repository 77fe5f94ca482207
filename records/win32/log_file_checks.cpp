/*
 * Checks on Windows whether a log file and its side files, named by the suffixes of kSideFiles,
 * can be written, and whether the file lies on a network share. Each check returns an empty string
 * when all is well, or a sentence naming the file and its trouble. AlignSideFiles changes
 * attributes; the other checks only look.
 */
#include <windows.h>

#include "platform/win32/wide_text.h"
#include "records/system_parts.h"

namespace records {
namespace {

// The attributes of a file, or INVALID_FILE_ATTRIBUTES when there is none.
DWORD Attributes(const std::string& path) { return GetFileAttributesW(platform::Widen(path).c_str()); }

// A file that does not exist counts as not read-only, so a missing side file never blocks
// anything.
bool ReadOnly(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// The system's message for an error code, with its trailing line breaks and spaces trimmed. When
// the system has no text for the code, the result is "error " followed by the number.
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
    // Without the file itself there is nothing for its side files to match.
    if (file == INVALID_FILE_ATTRIBUTES) return "";
    for (const char* suffix : kSideFiles) {
        const std::string side = path + suffix;
        const DWORD attributes = Attributes(side);
        // Side files that are missing, or whose read-only state already matches the file's, are
        // left alone.
        if (attributes == INVALID_FILE_ATTRIBUTES || ReadOnly(attributes) == ReadOnly(file)) continue;
        // Only the read-only bit is set or cleared; the side file's other attributes are kept.
        const DWORD wanted = ReadOnly(file) ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~FILE_ATTRIBUTE_READONLY;
        // The first side file that cannot be changed ends the loop, and the sentence gives the
        // system's reason.
        if (!SetFileAttributesW(platform::Widen(side).c_str(), wanted))
            return side + (ReadOnly(attributes) ? " is read-only" : " is writable") + ", not as the file is, " +
                   "and cannot be changed: " + SystemText(GetLastError());
    }
    return "";
}

// A missing file is not marked read-only.
bool MarkedReadOnly(const std::string& path) { return ReadOnly(Attributes(path)); }

std::string UnwritableSideFile(const std::string& path) {
    for (const char* suffix : kSideFiles) {
        const std::string side = path + suffix;
        if (ReadOnly(Attributes(side))) return side + " cannot be written: it is read-only";
    }
    return "";
}

// A share named as \\server\share\... (also as \\?\UNC\...), or a drive
// letter mapped to one.
std::string NetworkShareTrouble(const std::string& path) {
    const std::wstring given = platform::Widen(path);
    std::wstring full(32768, L'\0');
    const DWORD n = GetFullPathNameW(given.c_str(), DWORD(full.size()), full.data(), nullptr);
    // When the call fails or the full path does not fit the buffer, the path as given is checked
    // instead.
    full = n > 0 && n < full.size() ? full.substr(0, n) : given;
    bool remote = false;
    if (full.starts_with(L"\\\\?\\UNC\\")) {
        remote = true;
    } else if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) {
        const std::wstring rest = full.substr(4);
        // Past the four-character prefix, a drive letter is looked up the same way a plain one is.
        remote = rest.size() >= 2 && rest[1] == L':' && GetDriveTypeW((rest.substr(0, 2) + L"\\").c_str()) == DRIVE_REMOTE;
    } else if (full.starts_with(L"\\\\") || full.starts_with(L"//")) {
        remote = true;
    } else if (full.size() >= 2 && full[1] == L':') {
        // A plain drive letter counts as remote only when the system reports it as mapped to a
        // network drive.
        remote = GetDriveTypeW((full.substr(0, 2) + L"\\").c_str()) == DRIVE_REMOTE;
    }
    if (!remote) return "";
    return "is on a network share, where SQLite's file locking is unreliable: keep the log on this PC's own disk, "
           "or log to a postgresql:// server";
}

}  // namespace records
