#include "app/about/version_server.h"

#include <filesystem>

#include "platform/profile.h"
#include "platform/utf.h"

#ifndef KELPIE_DOWNLOAD_SERVER
#error "KELPIE_DOWNLOAD_SERVER comes from the build"
#endif

namespace kelpie {
namespace {

bool IsServerAddress(const std::string& value) {
    const bool web = value.rfind("http://", 0) == 0 || value.rfind("https://", 0) == 0;
    for (char c : value)
        if (static_cast<unsigned char>(c) <= 0x20) return false;  // no blanks or control characters
    return web;
}

}  // namespace

std::string VersionServer(const std::string& settingsPath) {
    std::string value =
        platform::Utf16ToUtf8(platform::ProfileGetString(settingsPath, u"Setting", u"VersionServer", u""));
    while (!value.empty() && value.back() == '/') value.pop_back();
    return IsServerAddress(value) ? value : std::string(KELPIE_DOWNLOAD_SERVER);
}

std::string VersionServerCertificates(const std::string& settingsPath) {
    const std::string value =
        platform::Utf16ToUtf8(platform::ProfileGetString(settingsPath, u"Setting", u"VersionServerCA", u""));
    if (value.empty()) return {};
    const std::filesystem::path file(value);
    // A relative name counts from the settings file's folder; for example, dir/settings.ini with
    // ca.pem gives dir/ca.pem.
    return file.is_absolute() ? value : (std::filesystem::path(settingsPath).parent_path() / file).string();
}

std::string VersionFileAddress(const std::string& settingsPath) {
    return VersionServer(settingsPath) + kVersionFilePath;
}

std::string VersionFileCopyPath(const std::string& settingsPath) {
    const std::filesystem::path folder = std::filesystem::path(settingsPath).parent_path();
    // A settings path with no folder puts the copy in the current directory.
    return ((folder.empty() ? std::filesystem::path(".") : folder) / "tools_version.ini").string();
}

}  // namespace kelpie
