// Where Setting.ini lives on Linux: beside the program in a folder of the
// user's own, else in the user's config folder.
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/settings/settings_file.h"

namespace kelpie {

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

}  // namespace kelpie

namespace kelpie {

std::string SystemTrustedKeyFolder() { return "/etc/kelpie/trusted"; }

}  // namespace kelpie
