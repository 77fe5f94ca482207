// Where Setting.ini lives on Windows: beside the program when its folder
// takes a file of ours, else in %APPDATA%\Kelpie (created).
#include <windows.h>
#include <shlobj.h>

#include <cwchar>
#include <string>

#include "host/settings/settings_file.h"
#include "platform/utf.h"

namespace kelpie {
namespace {

std::string Utf8Of(const wchar_t* wide) {
    return platform::Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(wide)));
}

std::wstring WideOf(const std::string& utf8) {
    const std::u16string u = platform::Utf8ToUtf16(utf8);
    return std::wstring(u.begin(), u.end());
}

std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

}  // namespace

std::string ProgramDir() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return ".\\";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return ".\\";
    return Utf8Of(path.substr(0, slash + 1).c_str());
}

std::string HomeFolder() {
    wchar_t* folder = nullptr;
    std::string home;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &folder)) && folder) home = Utf8Of(folder);
    CoTaskMemFree(folder);
    return WithSeparator(home);
}

namespace {

// Whether the folder lies in one of the system's program folders, where an
// installer puts programs: a folder an administrator may write to, but
// whose files belong to the installation and go with it.
bool InProgramFiles(const std::string& programDir) {
    const std::wstring dir = WideOf(WithSeparator(programDir));
    for (const KNOWNFOLDERID& id : {FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86, FOLDERID_ProgramFilesX64}) {
        wchar_t* folder = nullptr;
        if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &folder)) && folder) {
            const std::wstring prefix = WideOf(WithSeparator(Utf8Of(folder)));
            if (dir.size() >= prefix.size() && _wcsnicmp(dir.c_str(), prefix.c_str(), prefix.size()) == 0) {
                CoTaskMemFree(folder);
                return true;
            }
        }
        CoTaskMemFree(folder);
    }
    return false;
}

}  // namespace

bool KeepsSettingsBesideItself(const std::string& programDir) {
    // An installed program keeps its settings in the user's folder, even
    // where it could write its own (an administrator, a folder left open).
    if (InProgramFiles(programDir)) return false;
    // Whether a file of ours can be made there: a copy in a folder of the
    // user's takes one.
    const std::wstring probe = WideOf(WithSeparator(programDir) + "Setting.ini.probe");
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

std::string LocateSettingsFile(const std::string& programDir) {
    if (KeepsSettingsBesideItself(programDir)) return WithSeparator(programDir) + "Setting.ini";
    wchar_t* appData = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &appData)) && appData)
        folder = Utf8Of(appData);
    CoTaskMemFree(appData);
    if (folder.empty()) return "";  // nowhere of this user's own: the settings stay at their defaults
    folder = WithSeparator(folder) + "Kelpie";
    const std::wstring wide = WideOf(folder);
    if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return "";
    return folder + "\\Setting.ini";
}

bool EnterSettingsFolder(const std::string& settingsPath) {
    const size_t slash = settingsPath.find_last_of("\\/");
    if (slash == std::string::npos || slash == 0) return false;
    return SetCurrentDirectoryW(WideOf(settingsPath.substr(0, slash)).c_str()) != 0;
}

}  // namespace kelpie

namespace kelpie {

std::string SystemTrustedKeyFolder() {
    // Everyone's data folder; only administrators may add to it.
    PWSTR folder = nullptr;
    std::string path = "C:\\ProgramData";
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &folder))) path = Utf8Of(folder);
    CoTaskMemFree(folder);
    return WithSeparator(path) + "Kelpie\\trusted";
}

}  // namespace kelpie
