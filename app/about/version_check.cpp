/*
 * Fetches the published version file and reads its Version and URL keys. Also turns the program's
 * packed version number into text and builds the status and new-version messages.
 * FetchPublishedVersion goes through a temporary local copy. IsWebAddress guards OpenDownloadPage,
 * so only an http or https address with something after the scheme reaches the shell.
 */
#include "app/about/version_check.h"

#include <unistd.h>

#include <cstdio>

#include "host/texts/ui_text.h"
#include "kelpie_api.h"
#include "platform/download.h"
#include "platform/profile.h"
#include "platform/shell_open.h"
#include "platform/utf.h"

namespace kelpie {

PublishedVersion FetchPublishedVersion(const std::string& address, const std::string& localCopy,
                                       const std::string& trustedCertificates) {
    PublishedVersion published;
    platform::DownloadOptions options;
    options.trustedCertificates = trustedCertificates;
    // Any result other than Done leaves version and url empty rather than "Fail"; only a finished
    // download reads the keys.
    published.downloaded = platform::DownloadToFile(address, localCopy, options) == platform::DownloadResult::Done;
    if (published.downloaded) {
        char16_t value[256];
        platform::ProfileGetString(localCopy, u"Kelpie", u"Version", kMissing, value, 256);
        published.version = value;
        platform::ProfileGetString(localCopy, u"Kelpie", u"URL", kMissing, value, 256);
        published.url = value;
    }
    // The copy is deleted on every path, including after a failed download.
    unlink(localCopy.c_str());
    return published;
}

std::u16string VersionText(uint32_t version) {
    char text[32];
    // For example, 0x01020304 becomes 1.2.3.4.
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", int(version >> 24), int((version >> 16) & 0xFF),
                  int((version >> 8) & 0xFF), int(version & 0xFF));
    return platform::Utf8ToUtf16(text);
}

std::u16string ProgramVersionText() {
    // version starts at 0, so if GetDLLInfo writes nothing the text is 0.0.0.0.
    uint32_t version = 0;
    GetDLLInfo(&version);
    return VersionText(version);
}

std::u16string NewVersionMessage(const std::u16string& published, int32_t language) {
    return std::u16string(UiTextOf(7, language)) + u"(v" + published + u")\n " + std::u16string(UiTextOf(8, language));
}

std::u16string StatusText(int32_t entry, int32_t language) { return std::u16string(UiTextOf(entry, language)) + u" !"; }

bool IsWebAddress(const std::u16string& address) {
    const bool web = address.rfind(u"http://", 0) == 0 || address.rfind(u"https://", 0) == 0;
    for (char16_t c : address)
        if (c <= 0x20 || c == 0x7F) return false;  // no blanks or control characters
    return web && address.find(u"://") + 3 < address.size();  // something after the scheme
}

bool OpenDownloadPage(const std::u16string& address) {
    // The address is checked again here, so callers that checked nothing themselves are covered
    // too.
    return IsWebAddress(address) && platform::ShellOpen(platform::Utf16ToUtf8(address));
}

}  // namespace kelpie
