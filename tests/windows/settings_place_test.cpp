// Where Setting.ini lives on Windows: beside a copy of the program in a
// folder of the user's, in the user's own folder for a program installed in
// Program Files, even where Program Files may be written (an administrator,
// Wine's prefix).
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <cctype>
#include <filesystem>

#include "host/settings/settings_file.h"
#include "support/temp_dir.h"

namespace {

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path Known(const KNOWNFOLDERID& id) {
    wchar_t* folder = nullptr;
    std::filesystem::path path;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &folder)) && folder) path = folder;
    CoTaskMemFree(folder);
    return path;
}

TEST(SettingsPlace, AnInstalledProgramKeepsItsSettingsInTheUsersFolder) {
    const std::filesystem::path programFiles = Known(FOLDERID_ProgramFiles);
    ASSERT_FALSE(programFiles.empty());
    const std::filesystem::path installed = programFiles / "Kelpie settings test";
    std::error_code ec;
    std::filesystem::create_directories(installed, ec);
    const bool writable = !ec;
    const std::string dir = Utf8Of(installed) + "\\";
    EXPECT_FALSE(kelpie::KeepsSettingsBesideItself(dir)) << "writable: " << writable;
    const std::string settings = kelpie::LocateSettingsFile(dir);
    const std::string appData = Utf8Of(Known(FOLDERID_RoamingAppData));
    EXPECT_EQ(settings, appData + "\\Kelpie\\Setting.ini");
    // The same folder named in other case is the same folder.
    std::string shouted = dir;
    for (char& c : shouted) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_FALSE(kelpie::KeepsSettingsBesideItself(shouted));
    std::filesystem::remove_all(installed, ec);
}

TEST(SettingsPlace, ACopyInAFolderOfTheUsersKeepsThemBesideItself) {
    const testsupport::TempDir copy;
    const std::string dir = Utf8Of(copy.Path()) + "\\";
    EXPECT_TRUE(kelpie::KeepsSettingsBesideItself(dir));
    EXPECT_EQ(kelpie::LocateSettingsFile(dir), dir + "Setting.ini");
}

}  // namespace
