/*
 * Builds a hint, to be appended to an error about opening a device, on how the user could get read
 * and write access to it: by joining the device's group, or through a udev rule found in one of
 * the given folders.
 */
#include "platform/access_advice.h"

#include <filesystem>
#include <grp.h>
#include <sstream>
#include <sys/stat.h>

namespace platform {
namespace {

// Searches the colon-separated folders in order and returns the path of the first one holding
// kUdevRuleFile; a folder that cannot be checked counts as not holding it, and no match gives an
// empty string.
std::string InstalledRule(const std::string& folders) {
    std::stringstream list(folders);
    std::string folder;
    std::error_code ec;
    while (std::getline(list, folder, ':')) {
        const std::filesystem::path rule = std::filesystem::path(folder) / kUdevRuleFile;
        if (std::filesystem::exists(rule, ec)) return rule.string();
    }
    return "";
}

}  // namespace

std::string PermissionAdvice(const std::string& path, const std::string& rulesFolders) {
    struct stat st {};
    // A path that cannot be examined gets no hint at all.
    if (stat(path.c_str(), &st) != 0) return "";
    const group* g = getgrgid(st.st_gid);
    // A group with no entry in the group database is shown by its number.
    const std::string name = g ? g->gr_name : std::to_string(st.st_gid);
    // Joining root's group would give away far more than this device.
    if (st.st_gid != 0 && g && (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP)) {
        return "; the device belongs to group '" + name + "', which may read and write it: add yourself with 'sudo usermod -aG " +
               name + " $USER', then log in again";
    }
    std::string text = "; no group you could join may read and write it (owner group '" + name + "'): ";
    const std::string rule = InstalledRule(rulesFolders);
    if (!rule.empty()) {
        return text + "the udev rule " + rule +
               " gives access to the VB40 and VB60 adapters (the user at the seat and group 'plugdev') once "
               "plugged in again; for another device, write a rule like it in /etc/udev/rules.d/";
    }
    return text + "a udev rule gives access; the kelpie package installs one for the VB40 and VB60 adapters (" +
           std::string(kUdevRuleFile) + " in /usr/lib/udev/rules.d/); for another device, write one in /etc/udev/rules.d/";
}

}  // namespace platform
