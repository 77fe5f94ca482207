// The settings-file functions on real files.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/profile.h"
#include "support/temp_dir.h"

namespace {

using platform::ProfileGetInt;
using platform::ProfileGetString;
using platform::ProfileWriteError;
using platform::ProfileWriteString;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

const std::string kSample =
    "; Kelpie settings\r\n"
    "[Other]\r\n"
    "Language=7\r\n"
    "\r\n"
    "[ setting ]\r\n"
    "  lastpartno =  3  \r\n"
    "LoadFilePath=\"/home/me/fw/\"\r\n"
    "; keep me\r\n"
    "UpdateTips=-12abc\r\n"
    "\r\n"
    "[Tail]\r\n"
    "x = y\r\n";

TEST(ProfileRead, ValuesKeysAndDefaults) {
    TempDir dir;
    const std::string path = dir.File("Setting.ini");
    WriteFile(path, kSample);

    EXPECT_EQ(ProfileGetInt(path, u"Setting", u"LastPartNo", -1), 3) << "names ignore case and blanks";
    EXPECT_EQ(ProfileGetInt(path, u"Setting", u"UpdateTips", 0), -12) << "sign and leading digits";
    EXPECT_EQ(ProfileGetInt(path, u"Setting", u"LoadFilePath", 5), 0) << "no digits";
    EXPECT_EQ(ProfileGetInt(path, u"Setting", u"Language", 9), 9) << "the key of another section does not count";
    EXPECT_EQ(ProfileGetInt(dir.File("missing.ini"), u"Setting", u"Language", 4), 4);
    EXPECT_EQ(ProfileGetString(path, u"Setting", u"LoadFilePath", u"NULL"), u"/home/me/fw/");
    EXPECT_EQ(ProfileGetString(path, u"Setting", u"Nothing", u"NULL"), u"NULL");
    EXPECT_EQ(ProfileGetString(path, u"Tail", u"X", u""), u"y");

    char16_t small[5];
    EXPECT_EQ(platform::ProfileGetString(path, u"Setting", u"LoadFilePath", u"NULL", small, 5), 4u);
    EXPECT_EQ(std::u16string(small), u"/hom") << "cut to the buffer";
}

// Found by the settings fuzzer: a broken character close to the end of a value
// took the plain characters after it down with it.
TEST(ProfileRead, ABrokenCharacterNearTheEndLosesNothingAfterIt) {
    TempDir dir;
    const std::string path = dir.File("Setting.ini");
    WriteFile(path, "[Setting]\nLoadFilePath=/fw\xF2" "ab\n");
    EXPECT_EQ(ProfileGetString(path, u"Setting", u"LoadFilePath", u"NULL"), u"/fw\uFFFDab");
}

TEST(ProfileWrite, ChangesOneValueAndKeepsEveryOtherByte) {
    TempDir dir;
    const std::string path = dir.File("Setting.ini");
    WriteFile(path, kSample);

    ASSERT_EQ(ProfileWriteString(path, u"Setting", u"LastPartNo", u"6"), ProfileWriteError::None);
    std::string expected = kSample;
    expected.replace(expected.find("3  \r\n"), 3, "6");
    EXPECT_EQ(ReadFile(path), expected);

    ASSERT_EQ(ProfileWriteString(path, u"Setting", u"Language", u"1"), ProfileWriteError::None);
    expected.insert(expected.find("UpdateTips=-12abc\r\n") + 19, "Language=1\r\n");
    EXPECT_EQ(ReadFile(path), expected) << "a new key goes to the end of its section, with the file's line ends";

    ASSERT_EQ(ProfileWriteString(path, u"New", u"Key", u"中文"), ProfileWriteError::None);
    expected += "[New]\r\nKey=中文\r\n";
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(ProfileGetString(path, u"new", u"key", u""), u"中文");
}

TEST(ProfileWrite, CreatesFilesAndSectionsAndKeepsTheByteOrderMark) {
    TempDir dir;
    const std::string fresh = dir.File("fresh.ini");
    ASSERT_EQ(ProfileWriteString(fresh, u"Setting", u"Language", u"0"), ProfileWriteError::None);
    EXPECT_EQ(ReadFile(fresh), "[Setting]\nLanguage=0\n");
    ASSERT_EQ(ProfileWriteString(fresh, u"Setting", u"UpdateTips", u"1"), ProfileWriteError::None);
    EXPECT_EQ(ReadFile(fresh), "[Setting]\nLanguage=0\nUpdateTips=1\n");

    const std::string bom = dir.File("bom.ini");
    WriteFile(bom, "\xEF\xBB\xBF[Setting]\nLanguage=1");
    EXPECT_EQ(ProfileGetInt(bom, u"Setting", u"Language", 0), 1);
    ASSERT_EQ(ProfileWriteString(bom, u"Setting", u"LastPartNo", u"2"), ProfileWriteError::None);
    EXPECT_EQ(ReadFile(bom), "\xEF\xBB\xBF[Setting]\nLanguage=1\nLastPartNo=2");

    const std::string noEnd = dir.File("noend.ini");
    WriteFile(noEnd, "[A]\nk=v");
    ASSERT_EQ(ProfileWriteString(noEnd, u"B", u"k", u"w"), ProfileWriteError::None);
    EXPECT_EQ(ReadFile(noEnd), "[A]\nk=v\n[B]\nk=w\n");
}

// Found by the settings fuzzer: a file ending in a lone CR. Writing used to add
// the LF after it, which turned an unreadable "[Setting\r" header into the first
// Setting section, so the key just written could not be read back.
TEST(ProfileWrite, AFileEndingInALoneCarriageReturnReadsBackWhatWasWritten) {
    TempDir dir;
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"[Other]\nLastPartNo=6\n[Setting\r", "[Other]\nLastPartNo=6\n[Setting\r\nLastPartNo=42"},
        {"[Setting]\nLanguage=1\r", "[Setting]\nLanguage=1\r\nLastPartNo=42"},
        {"[Other]\r", "[Other]\r\n[Setting]\nLastPartNo=42\n"},
        {"[Setting]\r\nLastPartNo=6\r", "[Setting]\r\nLastPartNo=42\r"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("Setting.ini");
        WriteFile(path, c.before);
        ASSERT_EQ(ProfileWriteString(path, u"Setting", u"LastPartNo", u"42"), ProfileWriteError::None) << c.before;
        EXPECT_EQ(ReadFile(path), c.after);
        EXPECT_EQ(ProfileGetString(path, u"Setting", u"LastPartNo", u""), u"42") << c.before;
    }
}

TEST(ProfileWrite, FailuresAreReportedAndLoseNothing) {
    TempDir dir;
    const std::string path = dir.File("Setting.ini");
    WriteFile(path, kSample);

    EXPECT_EQ(ProfileWriteString(path, u"Setting", u"Bad\nKey", u"1"), ProfileWriteError::InvalidName);
    EXPECT_EQ(ProfileWriteString(path, u"Setting", u"Key", u"two\r\nlines"), ProfileWriteError::InvalidName);
    EXPECT_EQ(ProfileWriteString(dir.File("no/such/folder/x.ini"), u"S", u"K", u"V"), ProfileWriteError::WriteFailed);

    // A folder nobody may write to: the write fails and the file stays as it was.
    if (geteuid() != 0) {
        chmod(dir.Path().c_str(), 0500);
        EXPECT_EQ(ProfileWriteString(path, u"Setting", u"LastPartNo", u"1"), ProfileWriteError::WriteFailed);
        chmod(dir.Path().c_str(), 0700);
    }
    // A disk that fills up halfway through the new file: the old file survives whole.
    {
        struct rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = saved;
        tiny.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &tiny);
        const ProfileWriteError e = ProfileWriteString(path, u"Setting", u"LastPartNo", u"1");
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(e, ProfileWriteError::WriteFailed);
    }
    EXPECT_EQ(ReadFile(path), kSample);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename(), "Setting.ini")
            << "no temporary file left behind: " << entry.path();
}

}  // namespace
