// The settings-file writer when the file system refuses: permissions and a
// full disk, made with POSIX means.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/profile.h"
#include "platform/profile_sample.h"
#include "support/temp_dir.h"

namespace {

using platform::ProfileWriteError;
using platform::ProfileWriteString;
using testsupport::kProfileSample;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(ProfileWrite, FailuresAreReportedAndLoseNothing) {
    TempDir dir;
    const std::string path = dir.File("Setting.ini");
    WriteFile(path, kProfileSample);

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
    EXPECT_EQ(ReadFile(path), kProfileSample);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename(), "Setting.ini")
            << "no temporary file left behind: " << entry.path();
}

}  // namespace
