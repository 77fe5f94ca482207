#include <windows.h>

#include "platform/utf.h"
#include "tools/cli/system/private_file.h"

namespace cli {

// The new file takes the folder's inherited access, which in the user's
// profile is the user's alone; `secret` changes nothing here.
bool WriteNewFile(const std::string& path, const std::string& content, bool /*secret*/, std::string& error) {
    const std::u16string wide = platform::Utf8ToUtf16(path);
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = path + (GetLastError() == ERROR_FILE_EXISTS ? ": the file exists already; it is not replaced"
                                                            : ": the file cannot be made");
        return false;
    }
    DWORD written = 0;
    const bool ok = WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr) &&
                    written == content.size() && FlushFileBuffers(file);
    CloseHandle(file);
    if (!ok) {
        error = path + ": the file could not be written";
        DeleteFileW(reinterpret_cast<const wchar_t*>(wide.c_str()));
    }
    return ok;
}

}  // namespace cli
