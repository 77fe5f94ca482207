// The settings-file functions on real files.
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "platform/profile_sample.h"
#include "support/temp_dir.h"

namespace {

using platform::ProfileGetInt;
using platform::ProfileGetString;
using platform::ProfileWriteError;
using platform::ProfileWriteString;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

using testsupport::kProfileSample;

// The sample's "[ setting ]" section holds "  lastpartno =  3  ", so names match ignoring case and
// surrounding blanks, and values are trimmed. "-12abc" yields -12 from its sign and leading
// digits. A value with no digits yields 0, not the default. Language exists only under [Other], so
// the default 9 comes back.
TEST(ProfileRead, ValuesKeysAndDefaults) {
    TempDir dir;
    const std::string path = dir.File("Setting.ini");
    WriteFile(path, kProfileSample);

    EXPECT_EQ(ProfileGetInt(path, u"Setting", u"LastPartNo", -1), 3) << "names ignore case and blanks";
    EXPECT_EQ(ProfileGetInt(path, u"Setting", u"UpdateTips", 0), -12) << "sign and leading digits";
    EXPECT_EQ(ProfileGetInt(path, u"Setting", u"LoadFilePath", 5), 0) << "no digits";
    EXPECT_EQ(ProfileGetInt(path, u"Setting", u"Language", 9), 9) << "the key of another section does not count";
    EXPECT_EQ(ProfileGetInt(dir.File("missing.ini"), u"Setting", u"Language", 4), 4);
    // The quotes around the stored value are removed.
    EXPECT_EQ(ProfileGetString(path, u"Setting", u"LoadFilePath", u"NULL"), u"/home/me/fw/");
    EXPECT_EQ(ProfileGetString(path, u"Setting", u"Nothing", u"NULL"), u"NULL");
    EXPECT_EQ(ProfileGetString(path, u"Tail", u"X", u""), u"y");

    // With a 5-element buffer, 4 characters are copied and the last slot holds the terminating
    // zero. The return value counts the copied characters without it.
    char16_t small[5];
    EXPECT_EQ(platform::ProfileGetString(path, u"Setting", u"LoadFilePath", u"NULL", small, 5), 4u);
    EXPECT_EQ(std::u16string(small), u"/hom") << "cut to the buffer";
}

// Found by the settings fuzzer: a broken character close to the end of a value
// took the plain characters after it down with it.
TEST(ProfileRead, ABrokenCharacterNearTheEndLosesNothingAfterIt) {
    TempDir dir;
    const std::string path = dir.File("Setting.ini");
    // The literal is split so that the hex escape cannot swallow "ab" as hex digits. Only the bad
    // byte becomes U+FFFD, and the plain "ab" after it is kept.
    WriteFile(path, "[Setting]\nLoadFilePath=/fw\xF2" "ab\n");
    EXPECT_EQ(ProfileGetString(path, u"Setting", u"LoadFilePath", u"NULL"), u"/fw\uFFFDab");
}

TEST(ProfileWrite, ChangesOneValueAndKeepsEveryOtherByte) {
    TempDir dir;
    const std::string path = dir.File("Setting.ini");
    WriteFile(path, kProfileSample);

    ASSERT_EQ(ProfileWriteString(path, u"Setting", u"LastPartNo", u"6"), ProfileWriteError::None);
    std::string expected = kProfileSample;
    // The writer replaces the value and its trailing blanks ("3  " becomes "6") but keeps the
    // key's own spacing and the CR LF ending.
    expected.replace(expected.find("3  \r\n"), 3, "6");
    EXPECT_EQ(ReadFile(path), expected);

    ASSERT_EQ(ProfileWriteString(path, u"Setting", u"Language", u"1"), ProfileWriteError::None);
    // 19 is the length of "UpdateTips=-12abc\r\n", so the new key lands after the section's last
    // key and before the blank line that precedes [Tail].
    expected.insert(expected.find("UpdateTips=-12abc\r\n") + 19, "Language=1\r\n");
    EXPECT_EQ(ReadFile(path), expected) << "a new key goes to the end of its section, with the file's line ends";

    ASSERT_EQ(ProfileWriteString(path, u"New", u"Key", u"中文"), ProfileWriteError::None);
    // A new section goes at the end of the file with the file's CR LF endings, and its value is
    // stored as UTF-8. Section and key names are then found in lower case as well.
    expected += "[New]\r\nKey=中文\r\n";
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(ProfileGetString(path, u"new", u"key", u""), u"中文");
}

TEST(ProfileWrite, CreatesFilesAndSectionsAndKeepsTheByteOrderMark) {
    TempDir dir;
    const std::string fresh = dir.File("fresh.ini");
    ASSERT_EQ(ProfileWriteString(fresh, u"Setting", u"Language", u"0"), ProfileWriteError::None);
    // A file created from nothing uses LF line ends.
    EXPECT_EQ(ReadFile(fresh), "[Setting]\nLanguage=0\n");
    ASSERT_EQ(ProfileWriteString(fresh, u"Setting", u"UpdateTips", u"1"), ProfileWriteError::None);
    EXPECT_EQ(ReadFile(fresh), "[Setting]\nLanguage=0\nUpdateTips=1\n");

    const std::string bom = dir.File("bom.ini");
    WriteFile(bom, "\xEF\xBB\xBF[Setting]\nLanguage=1");
    EXPECT_EQ(ProfileGetInt(bom, u"Setting", u"Language", 0), 1);
    ASSERT_EQ(ProfileWriteString(bom, u"Setting", u"LastPartNo", u"2"), ProfileWriteError::None);
    // The byte-order mark stays at the front. A key added at the end of a file without a final
    // line end gets a line end before it but none after.
    EXPECT_EQ(ReadFile(bom), "\xEF\xBB\xBF[Setting]\nLanguage=1\nLastPartNo=2");

    const std::string noEnd = dir.File("noend.ini");
    WriteFile(noEnd, "[A]\nk=v");
    ASSERT_EQ(ProfileWriteString(noEnd, u"B", u"k", u"w"), ProfileWriteError::None);
    // A new section appended to a file without a final line end gets an LF before it and after its
    // key.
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
    // Each case gives the exact bytes expected after writing. In every case, including one where
    // the only section is another and a new [Setting] section is appended, the value 42 must read
    // back under Setting.
    for (const auto& c : cases) {
        const std::string path = dir.File("Setting.ini");
        WriteFile(path, c.before);
        ASSERT_EQ(ProfileWriteString(path, u"Setting", u"LastPartNo", u"42"), ProfileWriteError::None) << c.before;
        EXPECT_EQ(ReadFile(path), c.after);
        EXPECT_EQ(ProfileGetString(path, u"Setting", u"LastPartNo", u""), u"42") << c.before;
    }
}

}  // namespace
