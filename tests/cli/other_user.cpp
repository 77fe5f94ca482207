/*
 * Copies a program, with the lib*.so* files beside it, into a fresh /tmp folder that group and
 * others may enter, then checks as the given user that the copy can run. A forked child drops to
 * that user and tests with access() both the copy and the folder of test files. Its exit status
 * carries the first check that failed, and the parent turns that status into the text of
 * Problem(), which stays empty when every check passed.
 */
#include "other_user.h"

#include <filesystem>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace clitest {
namespace {

namespace fs = std::filesystem;

// What the child found, as its exit status.
enum Probe { kReaches = 0, kCannotSwitch = 3, kCannotRun = 4, kCannotReadFiles = 5 };

}  // namespace

OtherUser::OtherUser(uid_t user, const std::string& program, const std::string& files) : user_(user) {
    std::error_code ec;
    // rwxr-xr-x on the fresh folder, so the other user can enter it and read the copies whatever
    // the umask.
    fs::permissions(folder_.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
    const fs::path source(program);
    program_ = (folder_.Path() / source.filename()).string();
    fs::copy_file(source, program_, ec);
    // The build links with the run path $ORIGIN: the libraries travel along,
    // symbolic links (the SONAME names) as links.
    for (const fs::directory_entry& entry : fs::directory_iterator(source.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        // Keeps names such as libfoo.so or libfoo.so.1 and skips anything else, such as libfoo.a
        // or README.
        if (!name.starts_with("lib") || name.find(".so") == std::string::npos) continue;
        fs::copy(entry.path(), folder_.Path() / name, fs::copy_options::copy_symlinks, ec);
    }
    if (ec) {
        problem_ = "cannot copy " + program + " to " + folder_.Path().string() + ": " + ec.message();
        return;
    }

    const pid_t child = fork();
    if (child == 0) {
        // Groups and gid are dropped while the child is still privileged, because after setuid it
        // could no longer change them. The gid takes the same number as the uid.
        if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) _exit(kCannotSwitch);
        if (access(program_.c_str(), X_OK) != 0) _exit(kCannotRun);
        if (access(files.c_str(), R_OK | X_OK) != 0) _exit(kCannotReadFiles);
        _exit(kReaches);
    }
    int status = 0;
    // A failed fork, a failed wait, or a child ended by a signal gives no probe result at all.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        problem_ = "cannot start a process as user " + std::to_string(user);
        return;
    }
    const std::string who = "user " + std::to_string(user);
    switch (WEXITSTATUS(status)) {
        case kReaches: break;
        case kCannotSwitch: problem_ = "cannot switch to " + who + " here (no right to change user)"; break;
        case kCannotRun: problem_ = who + " cannot run " + program_; break;
        case kCannotReadFiles: problem_ = who + " cannot enter " + files; break;
        default: problem_ = "the probe as " + who + " failed"; break;
    }
}

}  // namespace clitest
