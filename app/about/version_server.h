// Where the version check gets tools_version.ini from.
//
// The maker's download server is built in (the CMake cache variable
// KELPIE_DOWNLOAD_SERVER, set in app/about/CMakeLists.txt). A company mirror,
// or a test, points the program elsewhere with a key in Setting.ini:
//
//     [Setting]
//     VersionServer=https://mirror.example.com
//     VersionServerCA=mirror-ca.pem
//
// The server is the scheme and host (and port, if any) without a trailing
// path; only http:// and https:// addresses are taken, anything else is
// ignored. The file is always fetched from the path below on that server.
// VersionServerCA, when given, names a PEM file of the certificates the
// server's is checked against instead of the system's store (a mirror with
// its own authority); a relative name is taken from the settings folder.
#pragma once

#include <string>

namespace kelpie {

inline constexpr char kVersionFilePath[] = "/files/Download/Tools/tools_version.ini";

// The server to ask: the override from the settings file, else the built-in one.
std::string VersionServer(const std::string& settingsPath);
// The certificates to check the server against; empty for the system's store.
std::string VersionServerCertificates(const std::string& settingsPath);
// The full address of the published version file.
std::string VersionFileAddress(const std::string& settingsPath);
// The local copy, beside the settings file; it exists only during a check.
std::string VersionFileCopyPath(const std::string& settingsPath);

}  // namespace kelpie
