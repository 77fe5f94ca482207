// Where the version check gets tools_version.ini from.
//
// The maker's download server is built in (the CMake cache variable
// KELPIE_DOWNLOAD_SERVER, set in app/about/CMakeLists.txt). A company mirror,
// or a test, points the program elsewhere with a key in Setting.ini:
//
//     [Setting]
//     VersionServer=https://mirror.example.com
//
// The value is the scheme and host (and port, if any) without a trailing
// path; only http:// and https:// addresses are taken, anything else is
// ignored. The file is always fetched from the path below on that server.
#pragma once

#include <string>

namespace kelpie {

inline constexpr char kVersionFilePath[] = "/files/Download/Tools/tools_version.ini";

// The server to ask: the override from the settings file, else the built-in one.
std::string VersionServer(const std::string& settingsPath);
// The full address of the published version file.
std::string VersionFileAddress(const std::string& settingsPath);
// The local copy, beside the settings file; it exists only during a check.
std::string VersionFileCopyPath(const std::string& settingsPath);

}  // namespace kelpie
