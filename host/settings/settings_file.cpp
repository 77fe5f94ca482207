/*
 * Reads and writes Setting.ini through the platform profile calls, one call per key on the file at
 * path_, with nothing kept between calls. Most keys live in [Setting], the station's choices in
 * [Station], logging in [Log] and the recipe policy in [Recipe]. Numbers are stored as decimal
 * text so that the integer reads find them again. It also builds the trusted-key folder list from
 * the settings path.
 */
#include "host/settings/settings_file.h"

#include <algorithm>

#include "platform/profile.h"
#include "platform/utf.h"

namespace kelpie {
namespace {

constexpr char16_t kSection[] = u"Setting";

// to_string gives only ASCII digits and a minus sign, so widening each char to char16_t is exact:
// -12 gives u"-12".
std::u16string Decimal(int32_t value) {
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// A setter reports success only when the profile write reports no error at all.
bool Written(platform::ProfileWriteError e) { return e == platform::ProfileWriteError::None; }

#ifdef _WIN32
constexpr const char* kSettingsSeparators = "\\/";
#else
constexpr const char* kSettingsSeparators = "/";
#endif

}  // namespace

int32_t SettingsFile::LastPartNo() const { return platform::ProfileGetInt(path_, kSection, u"LastPartNo", 0); }
int32_t SettingsFile::Language() const { return platform::ProfileGetInt(path_, kSection, u"Language", 0); }
LogSettings SettingsFile::Log() const {
    LogSettings log;
    // With no settings file the defaults hold: logging on, the default target and the host name as
    // station.
    if (path_.empty()) return log;
    log.enabled = platform::ProfileGetInt(path_, u"Log", u"Enabled", 1) != 0;
    log.target = platform::Utf16ToUtf8(platform::ProfileGetString(path_, u"Log", u"Target", u""));
    log.station = platform::Utf16ToUtf8(platform::ProfileGetString(path_, u"Log", u"Station", u""));
    return log;
}

bool SettingsFile::AcceptsUnsignedRecipes() const {
    // With no settings file, unsigned recipes are accepted.
    if (path_.empty()) return true;
    std::u16string value = platform::ProfileGetString(path_, u"Recipe", u"Unsigned", u"accept");
    // Only ASCII letters are lowered, so "Refuse" or "REFUSE" also refuses; any other value, empty
    // included, accepts.
    for (char16_t& c : value)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return value != u"refuse";
}

std::vector<std::string> TrustedKeyFolders(const std::string& settingsPath) {
    std::vector<std::string> folders{SystemTrustedKeyFolder()};
    // Everything up to and including the last separator is kept:
    // "/home/u/.config/kelpie/Setting.ini" adds "/home/u/.config/kelpie/trusted". A bare name with
    // no separator adds nothing, which leaves the system folder as the only one.
    const size_t slash = settingsPath.find_last_of(kSettingsSeparators);
    if (slash != std::string::npos) folders.push_back(settingsPath.substr(0, slash + 1) + "trusted");
    return folders;
}

int32_t SettingsFile::UpdateTips() const { return platform::ProfileGetInt(path_, kSection, u"UpdateTips", 0); }

std::u16string SettingsFile::LoadFilePath() const {
    char16_t buffer[256];
    // The default "NULL" marks a missing key, and it becomes an empty result below.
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

namespace {
constexpr const char16_t* kStation = u"Station";
// Device paths hold no '|'; one line holds them all.
constexpr char kSocketSeparator = '|';
}  // namespace

std::vector<std::string> SettingsFile::StationSockets() const {
    const std::string line = platform::Utf16ToUtf8(platform::ProfileGetString(path_, kStation, u"Sockets", u""));
    std::vector<std::string> ports;
    size_t from = 0;
    // The loop runs once past the last separator so that the tail after it is taken, and empty
    // pieces are skipped: "a||b|" gives {"a","b"}, and "" gives none.
    while (from <= line.size()) {
        const size_t to = std::min(line.find(kSocketSeparator, from), line.size());
        if (to > from) ports.push_back(line.substr(from, to - from));
        from = to + 1;
    }
    return ports;
}

// Only the value 1 counts as shown; any other number reads as false.
bool SettingsFile::StationViewShown() const { return platform::ProfileGetInt(path_, kStation, u"View", 0) == 1; }

bool SettingsFile::StationRepeat() const { return platform::ProfileGetInt(path_, kStation, u"Repeat", 0) == 1; }

bool SettingsFile::SetStationSockets(const std::vector<std::string>& ports) const {
    std::string line;
    for (const std::string& port : ports) {
        // A separator goes only between ports, so an empty port adds nothing and is gone on the
        // next read.
        if (!line.empty()) line += kSocketSeparator;
        line += port;
    }
    return Written(platform::ProfileWriteString(path_, kStation, u"Sockets", platform::Utf8ToUtf16(line)));
}

bool SettingsFile::SetStationViewShown(bool shown) const {
    return Written(platform::ProfileWriteString(path_, kStation, u"View", shown ? u"1" : u"0"));
}

bool SettingsFile::SetStationRepeat(bool repeat) const {
    return Written(platform::ProfileWriteString(path_, kStation, u"Repeat", repeat ? u"1" : u"0"));
}

// Stored as decimal text, which LastPartNo reads back through ProfileGetInt.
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
