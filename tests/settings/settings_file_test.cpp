// Setting.ini as a user's disk may hold it: garbage, or a file that may not
// be written. The window starts on its defaults and never makes it worse.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/settings/settings_file.h"
#include "support/temp_dir.h"

namespace {

using kelpie::SettingsFile;

TEST(SettingsFile, GarbageReadsAsTheDefaultsAndTakesNewValues) {
    testsupport::TempDir dir;
    const std::string path = dir.File("Setting.ini");
    const std::string garbage("\xff\xfe\x00\x01[Setting\nLanguage==\x80\x81\nLastPartNo=twelve\n\x00\x00", 38);
    testsupport::WriteFile(path, garbage);
    const SettingsFile settings(path);
    EXPECT_EQ(settings.Language(), 0);
    EXPECT_EQ(settings.LastPartNo(), 0);
    EXPECT_EQ(settings.LoadFilePath(), u"");
    EXPECT_EQ(settings.LastPort(), u"");
    ASSERT_TRUE(settings.SetLanguage(1));
    ASSERT_TRUE(settings.SetLastPort(u"COM5"));
    EXPECT_EQ(settings.Language(), 1);
    EXPECT_EQ(settings.LastPort(), u"COM5");
}

// A write that fails says so and leaves the file as it was; where this user
// may write it anyway (root on Linux), the value is simply there.
TEST(SettingsFile, AReadOnlyFileIsLeftAsItWasOrWrittenWhole) {
    testsupport::TempDir dir;
    const std::string path = dir.File("Setting.ini");
    const std::string before = "[Setting]\r\nLanguage=0\r\nLastPartNo=3\r\n";
    testsupport::WriteFile(path, before);
    namespace fs = std::filesystem;
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const SettingsFile settings(path);
    const bool written = settings.SetLanguage(1);
    EXPECT_EQ(settings.Language(), written ? 1 : 0);
    EXPECT_EQ(settings.LastPartNo(), 3);
    if (!written) EXPECT_EQ(testsupport::ReadFile(path), before);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
