// The version check: fetch the published version file, read what it says,
// compare it with the program's own version, and open the download page.
#pragma once

#include <cstdint>
#include <string>

namespace kelpie {

// What the server published. A key the file lacks (or a download that was not
// such a file at all) reads as "Fail".
struct PublishedVersion {
    bool downloaded = false;
    std::u16string version;
    std::u16string url;
};

inline constexpr char16_t kMissing[] = u"Fail";

// Downloads the file at `address` to `localCopy`, reads section "Kelpie",
// keys "Version" and "URL" (at most 255 characters each), and deletes the
// local copy again whatever happened. A non-empty `trustedCertificates`
// names the PEM file an https:// server is checked against.
PublishedVersion FetchPublishedVersion(const std::string& address, const std::string& localCopy,
                                       const std::string& trustedCertificates = {});

// "%d.%d.%d.%d" of the four bytes, most significant first.
std::u16string VersionText(uint32_t version);
// The library's version, as the program reports it.
std::u16string ProgramVersionText();

// "%s(v%s)\n %s": "Have new version", the published version, "Please click Download to update".
std::u16string NewVersionMessage(const std::u16string& published, int32_t language);
// "%s !" of an interface text.
std::u16string StatusText(int32_t entry, int32_t language);

// Opens the download page in the user's browser. Only web addresses are
// handed on: the file comes from a network, and a path or another scheme
// would have the desktop run whatever it names. False when not opened.
bool IsWebAddress(const std::u16string& address);
bool OpenDownloadPage(const std::u16string& address);

}  // namespace kelpie
