// Setting.ini: where it lives and its four keys. Every read and write goes to
// the file itself; nothing is cached.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelpie {

// The program's folder (with its trailing separator), from the running executable.
std::string ProgramDir();

// The user's home folder (with its trailing separator): on Linux from $HOME
// or else the user database, on Windows the user's profile folder; empty
// when the user has none.
std::string HomeFolder();

// Setting.ini beside the program when it is a copy in a folder of the user's
// own; for a program installed with the system (or in a shared folder), in
// the user's config folder, which is created: on Linux $XDG_CONFIG_HOME/kelpie/,
// else ~/.config/kelpie/; on Windows %APPDATA%\Kelpie\. Empty when the user
// has no such folder at all.
std::string LocateSettingsFile(const std::string& programDir);

// Whether the program in this folder keeps its settings beside itself: on
// Linux a folder that belongs to the user alone, outside the system's
// folders; on Windows a folder the user can write a file into.
bool KeepsSettingsBesideItself(const std::string& programDir);

// Makes the settings file's folder the current one, so that readers of
// ".//Setting.ini" (the library's lock question) find the same file.
bool EnterSettingsFolder(const std::string& settingsPath);

// The [Log] section: where the window keeps a record of every board. Read
// only; a file without the section logs to the station's default file.
struct LogSettings {
    bool enabled = true;       // Enabled=0 turns records off
    std::string target;        // Target=: a file or a postgresql:// URL; empty for the default file
    std::string station;       // Station=: empty for the host name
};

// The folders whose "*.pub" keys this station trusts to sign recipes: the
// system's (/etc/kelpie/trusted on Linux, %ProgramData%\Kelpie\trusted on
// Windows), then "trusted" in the folder of the settings file.
std::vector<std::string> TrustedKeyFolders(const std::string& settingsPath);
// The system's folder of them alone.
std::string SystemTrustedKeyFolder();

class SettingsFile {
public:
    explicit SettingsFile(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

    int32_t LastPartNo() const;
    int32_t Language() const;
    int32_t UpdateTips() const;
    // The folder of the last image file, or empty when none is known ("NULL").
    std::u16string LoadFilePath() const;
    LogSettings Log() const;
    // [Recipe] Unsigned=refuse: the station runs signed recipes only. Any other
    // value, or none, accepts unsigned ones with a warning.
    bool AcceptsUnsignedRecipes() const;
    // The port chosen when the program last ended; empty when none is known.
    std::u16string LastPort() const;

    // [Station]: the ports ticked as sockets (in their order), whether the
    // program was last left in the station view, and whether its sockets repeat.
    std::vector<std::string> StationSockets() const;
    bool StationViewShown() const;
    bool StationRepeat() const;

    // Failed writes are not reported to the user; the result tells tests.
    bool SetLastPartNo(int32_t partIndex) const;
    bool SetLanguage(int32_t language) const;
    bool SetUpdateTips(int32_t value) const;
    bool SetLoadFilePath(const std::u16string& folder) const;
    bool SetLastPort(const std::u16string& port) const;
    bool SetStationSockets(const std::vector<std::string>& ports) const;
    bool SetStationViewShown(bool shown) const;
    bool SetStationRepeat(bool repeat) const;

private:
    std::string path_;
};

}  // namespace kelpie
