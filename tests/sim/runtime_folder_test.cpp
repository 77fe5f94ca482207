// The runtime folder where running targets announce their ports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"
#include "tools/sim/runtime_folder.h"

namespace {

using testsupport::TempDir;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied into a std::string at once, because setenv and unsetenv may
    // invalidate the pointer getenv returned. A null value unsets the variable for the object's
    // lifetime.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Puts the saved value back, or unsets the variable if it had no value before.
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name passed in must outlive this object; string literals
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

// Forks a child that exits at once and reaps it. The returned pid no longer names a running
// process, which makes it usable for a stale announcement.
pid_t DeadPid() {
    const pid_t pid = fork();
    // _exit in the child skips the test process's atexit handlers and static destructors.
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

TEST(RuntimeFolder, UnderXdgRuntimeDir) {
    ScopedEnv env("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(sim::RuntimeFolder(), std::filesystem::path("/run/user/4242/kelpie"));
}

TEST(RuntimeFolder, PerUserUnderTmpWithoutIt) {
    ScopedEnv env("XDG_RUNTIME_DIR", nullptr);
    // Without XDG_RUNTIME_DIR, the folder sits in /tmp and is named with the real uid, giving each
    // user a folder of their own.
    EXPECT_EQ(sim::RuntimeFolder(), std::filesystem::path("/tmp/kelpie-" + std::to_string(getuid())));
}

TEST(PortAnnouncement, WritesPortPartAndPidAndRemovesItself) {
    TempDir dir;
    ScopedEnv env("XDG_RUNTIME_DIR", dir.Path().c_str());
    std::filesystem::path file;
    {
        sim::PortAnnouncement announcement("/dev/null", "RZ-330");
        ASSERT_TRUE(announcement.Ok()) << announcement.Error();
        file = announcement.File();
        // The file name carries the announcing process's pid, so several targets can share the
        // folder.
        EXPECT_EQ(file, dir.Path() / "kelpie" / ("sim-" + std::to_string(getpid()) + ".port"));
        EXPECT_EQ(testsupport::ReadFile(file.string()),
                  "port=/dev/null\npart=RZ-330\npid=" + std::to_string(getpid()) + "\n");
        // The folder is created with owner read, write and search only, which is mode 0700.
        EXPECT_EQ(std::filesystem::status(dir.Path() / "kelpie").permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);

        const std::vector<sim::AnnouncedTarget> listed = sim::ListAnnouncedTargets();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].port, "/dev/null");
        EXPECT_EQ(listed[0].part, "RZ-330");
        EXPECT_EQ(listed[0].pid, getpid());
    }
    // Leaving the scope destroys the announcement, which removes its file and so drops it from the
    // list.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(sim::ListAnnouncedTargets().empty());
}

// The folder goes with the last announcement, so none is left behind (in /tmp
// without XDG_RUNTIME_DIR); while another target still runs it stays.
TEST(PortAnnouncement, TheLastOneTakesTheFolderWithIt) {
    TempDir dir;
    ScopedEnv env("XDG_RUNTIME_DIR", dir.Path().c_str());
    const std::filesystem::path folder = dir.Path() / "kelpie";
    // The first announcement lives on the heap so that reset can end it at a chosen point.
    auto first = std::make_unique<sim::PortAnnouncement>("/dev/null", "RZ-310");
    ASSERT_TRUE(first->Ok()) << first->Error();
    // The forked child announces under its own pid and ends that announcement before exiting. Its
    // exit code tells the parent whether the announcement worked.
    const pid_t other = fork();
    if (other == 0) {
        bool ok = false;
        {
            sim::PortAnnouncement second("/dev/null", "RZ-320");
            ok = second.Ok();
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(other, &status, 0);
    // A raw wait status of 0 means a normal exit with code 0.
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::exists(first->File())) << "the other's end leaves this one's file and folder";
    first.reset();
    // With the last announcement gone the folder goes too, and a new announcement must be able to
    // create it again.
    EXPECT_FALSE(std::filesystem::exists(folder));
    sim::PortAnnouncement again("/dev/null", "RZ-310");
    EXPECT_TRUE(again.Ok()) << again.Error();
}

TEST(PortAnnouncement, StaleFilesAreSkippedAndCanBeCleared) {
    TempDir dir;
    ScopedEnv env("XDG_RUNTIME_DIR", dir.Path().c_str());
    std::filesystem::create_directory(dir.Path() / "kelpie");
    // This pid has been reaped, so an announcement carrying it is stale.
    const pid_t dead = DeadPid();
    const std::string gone = (dir.Path() / "kelpie" / ("sim-" + std::to_string(dead) + ".port")).string();
    testsupport::WriteFile(gone, "port=/dev/null\npart=RZ-310\npid=" + std::to_string(dead) + "\n");
    // A live pid whose port has gone: the pid was reused.
    const std::string reused = (dir.Path() / "kelpie" / "sim-1.port").string();
    testsupport::WriteFile(reused, "port=/dev/pts/999999\npart=RZ-310\npid=" + std::to_string(getpid()) + "\n");
    // A file not named sim-<pid>.port is not an announcement and must be left alone even when
    // cleaning.
    testsupport::WriteFile((dir.Path() / "kelpie" / "notes.txt").string(), "port=/dev/null\n");

    // Listing without clearing skips both stale files but leaves them on disk.
    EXPECT_TRUE(sim::ListAnnouncedTargets().empty());
    EXPECT_TRUE(std::filesystem::exists(gone));
    // Listing with true also deletes the stale announcements, but no other files.
    EXPECT_TRUE(sim::ListAnnouncedTargets(true).empty());
    EXPECT_FALSE(std::filesystem::exists(gone));
    EXPECT_FALSE(std::filesystem::exists(reused));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "kelpie" / "notes.txt"));
}

TEST(PortAnnouncement, RefusesAFolderThatIsNotAFolder) {
    TempDir dir;
    ScopedEnv env("XDG_RUNTIME_DIR", dir.Path().c_str());
    // A plain file where the folder should be makes the announcement fail with a message.
    testsupport::WriteFile((dir.Path() / "kelpie").string(), "");
    sim::PortAnnouncement announcement("/dev/null", "RZ-310");
    EXPECT_FALSE(announcement.Ok());
    EXPECT_FALSE(announcement.Error().empty());
}

// A folder of ours that others may write to is closed before it is used.
TEST(PortAnnouncement, ClosesAFolderOpenToOthers) {
    TempDir dir;
    ScopedEnv env("XDG_RUNTIME_DIR", dir.Path().c_str());
    const std::filesystem::path folder = dir.Path() / "kelpie";
    std::filesystem::create_directory(folder);
    // Opening the folder to everyone means the announcement must tighten it, and afterwards the
    // mode must be exactly 0700.
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    sim::PortAnnouncement announcement("/dev/null", "RZ-310");
    ASSERT_TRUE(announcement.Ok()) << announcement.Error();
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
