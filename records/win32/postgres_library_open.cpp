#include <windows.h>

#include <string>

#include "platform/system_error.h"
#include "records/postgres_library.h"

namespace records::postgres {

// From the program's own folder, where it ships, and nowhere else: a libpq.dll
// in the current folder or on PATH is not ours. Its own dependencies are found
// from that folder too.
void* OpenClientLibrary(std::string& why) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) {
            why = "the program's folder is unknown";
            return nullptr;
        }
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    path.erase(path.find_last_of(L"\\/") + 1);
    path += L"libpq.dll";
    HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) why = "libpq.dll beside the program: " + platform::SystemErrorText(int(GetLastError()));
    return library;
}

void* ClientLibraryEntry(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace records::postgres
