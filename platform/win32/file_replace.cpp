/*
 * Reads a whole file, and replaces a file's content by writing a temporary file beside it,
 * flushing it and moving it over the target. Readers then see either the old content or the new
 * one in full. Reading shares read, write and delete access with others. Paths arrive as UTF-8 and
 * are widened for the wide-character calls.
 */
#include "platform/file_replace.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace platform {

bool ReadWholeFile(const std::string& path, std::string& content, bool* missing) {
    *missing = false;
    const HANDLE f = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        *missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return false;
    }
    char chunk[4096];
    DWORD n = 0;
    bool ok = true;
    while ((ok = ReadFile(f, chunk, sizeof chunk, &n, nullptr) != 0) && n > 0) content.append(chunk, n);
    CloseHandle(f);
    return ok;
}

bool ReplaceFileContent(const std::string& path, const std::string& content) {
    const std::wstring target = Widen(path);
    // Unique per process and thread, for example "a.txt.1234-5678.tmp". CREATE_NEW fails rather
    // than reuse a file left by another writer.
    const std::wstring temp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetCurrentThreadId()) + L".tmp";
    const HANDLE f = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < content.size()) {
        DWORD n = 0;
        // Chunks of at most 1 MiB keep each count within a DWORD. Requiring n > 0 stops the loop
        // if a write makes no progress.
        const DWORD chunk = DWORD(std::min<size_t>(content.size() - done, 1u << 20));
        ok = WriteFile(f, content.data() + done, chunk, &n, nullptr) != 0 && n > 0;
        done += n;
    }
    // Flushed before the move so the renamed file already holds all its bytes on disk.
    ok = ok && FlushFileBuffers(f) != 0;
    ok = CloseHandle(f) != 0 && ok;
    // On any failure the temporary file is removed and the target is left untouched.
    if (!ok || !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
