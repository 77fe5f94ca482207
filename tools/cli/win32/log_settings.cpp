/*
 * Reads the log settings from Setting.ini in the running executable's folder, with 1 for Enabled
 * and empty strings as the fallbacks. When the program's own path cannot be found, it returns a
 * default LogSettings.
 */
#include <windows.h>

#include <string>

#include "platform/profile.h"
#include "platform/utf.h"
#include "tools/cli/log_settings.h"

namespace cli {
namespace {

// Setting.ini beside kelpie.exe, where the unpacked zip keeps it.
std::string SettingsBesideProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return "";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        // A result that fills the buffer may be cut off, so the buffer doubles and the call is
        // retried until the name fits.
        path.resize(path.size() * 2);
    }
    path.erase(path.find_last_of(L"\\/") + 1);
    return platform::Utf16ToUtf8(std::u16string(path.begin(), path.end())) + "Setting.ini";
}

}  // namespace

// The same keys as the shared core's reader of Setting.ini.
kelpie::LogSettings StationLogSettings() {
    const std::string path = SettingsBesideProgram();
    kelpie::LogSettings log;
    if (path.empty()) return log;
    log.enabled = platform::ProfileGetInt(path, u"Log", u"Enabled", 1) != 0;
    log.target = platform::Utf16ToUtf8(platform::ProfileGetString(path, u"Log", u"Target", u""));
    log.station = platform::Utf16ToUtf8(platform::ProfileGetString(path, u"Log", u"Station", u""));
    return log;
}

}  // namespace cli
