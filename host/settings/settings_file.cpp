#include "host/settings/settings_file.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/profile.h"
#include "platform/utf.h"

namespace kelpie {
namespace {

constexpr char16_t kSection[] = u"Setting";

std::u16string Decimal(int32_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

bool Written(platform::ProfileWriteError e) { return e == platform::ProfileWriteError::None; }

}  // namespace

std::string ProgramDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    std::string dir = exe.parent_path().string();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

std::string HomeFolder() {
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env == '/') home = env;
    else if (const passwd* user = getpwuid(geteuid()); user && user->pw_dir && *user->pw_dir == '/') home = user->pw_dir;
    if (!home.empty() && home.back() != '/') home += '/';
    return home;
}

std::string LocateSettingsFile(const std::string& programDir) {
    if (KeepsSettingsBesideItself(programDir)) return programDir + "Setting.ini";
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        config = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        config = std::string(home) + "/.config";
    } else if (const passwd* user = getpwuid(geteuid()); user && user->pw_dir && *user->pw_dir == '/') {
        config = std::string(user->pw_dir) + "/.config";
    } else {
        return "";  // nowhere of this user's own: the settings stay at their defaults
    }
    const std::string folder = config + "/kelpie";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder + "/Setting.ini";
}

bool KeepsSettingsBesideItself(const std::string& programDir) {
    // Installed with the system: root could write there, but the folder is
    // everyone's and its files belong to the package.
    for (const char* prefix : {"/usr/", "/bin/", "/sbin/", "/lib/", "/etc/"})
        if (programDir.starts_with(prefix)) return false;
    struct stat st {};
    if (stat(programDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // A folder others may write to (such as /tmp) is no place for this user's file.
    if (st.st_uid != geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
    return access(programDir.c_str(), W_OK) == 0;
}

bool EnterSettingsFolder(const std::string& settingsPath) {
    const std::filesystem::path folder = std::filesystem::path(settingsPath).parent_path();
    return !folder.empty() && chdir(folder.c_str()) == 0;
}

int32_t SettingsFile::LastPartNo() const { return platform::ProfileGetInt(path_, kSection, u"LastPartNo", 0); }
int32_t SettingsFile::Language() const { return platform::ProfileGetInt(path_, kSection, u"Language", 0); }
LogSettings SettingsFile::Log() const {
    LogSettings log;
    if (path_.empty()) return log;
    log.enabled = platform::ProfileGetInt(path_, u"Log", u"Enabled", 1) != 0;
    log.target = platform::Utf16ToUtf8(platform::ProfileGetString(path_, u"Log", u"Target", u""));
    log.station = platform::Utf16ToUtf8(platform::ProfileGetString(path_, u"Log", u"Station", u""));
    return log;
}

int32_t SettingsFile::UpdateTips() const { return platform::ProfileGetInt(path_, kSection, u"UpdateTips", 0); }

std::u16string SettingsFile::LoadFilePath() const {
    char16_t buffer[256];
    platform::ProfileGetString(path_, kSection, u"LoadFilePath", u"NULL", buffer, 256);
    const std::u16string value = buffer;
    return value == u"NULL" ? std::u16string() : value;
}

std::u16string SettingsFile::LastPort() const {
    return platform::ProfileGetString(path_, kSection, u"LastPort", u"");
}

bool SettingsFile::SetLastPort(const std::u16string& port) const {
    return Written(platform::ProfileWriteString(path_, kSection, u"LastPort", port));
}

bool SettingsFile::SetLastPartNo(int32_t partIndex) const {
    return Written(platform::ProfileWriteString(path_, kSection, u"LastPartNo", Decimal(partIndex)));
}
bool SettingsFile::SetLanguage(int32_t language) const {
    return Written(platform::ProfileWriteString(path_, kSection, u"Language", Decimal(language)));
}
bool SettingsFile::SetUpdateTips(int32_t value) const {
    return Written(platform::ProfileWriteString(path_, kSection, u"UpdateTips", Decimal(value)));
}
bool SettingsFile::SetLoadFilePath(const std::u16string& folder) const {
    return Written(platform::ProfileWriteString(path_, kSection, u"LoadFilePath", folder));
}

}  // namespace kelpie
