// Where Setting.ini lives on Windows: beside the program when its folder
// takes a file of ours, else in %APPDATA%\Kelpie (created).
#include <windows.h>
#include <shlobj.h>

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

bool KeepsSettingsBesideItself(const std::string& programDir) {
    // Whether a file of ours can be made there: a folder under Program Files
    // takes none from a user, a copy in a folder of the user's does.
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
