// What gives this user access to a device it may not open.
#pragma once

#include <string>

namespace platform {

// The device's group, when that group may read and write it and is not
// root's; otherwise a udev rule. Starts with "; ", to follow "permission denied".
// `rulesFolders` are where an installed rule of Kelpie's adapters is looked for.
std::string PermissionAdvice(const std::string& path,
                             const std::string& rulesFolders = "/etc/udev/rules.d:/usr/lib/udev/rules.d");

// The name of the rule file the package installs.
inline constexpr const char* kUdevRuleFile = "60-kelpie.rules";

}  // namespace platform
