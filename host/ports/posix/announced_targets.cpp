/*
 * Lists the virtual targets announced in AnnouncementFolder: each sim-*.port file's key=value
 * lines give a port, part and pid, and an entry is kept only when its port is set, its process
 * still exists and its port path exists. The folder is read only when it is a real directory owned
 * by the effective user and not writable by group or others; the result is sorted by port.
 */
#include "host/ports/announced_targets.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kelpie {
namespace {

namespace fs = std::filesystem;

// Signal 0 sends nothing; any failure other than ESRCH, such as EPERM, still means the process
// exists. A pid of 0, which atoi gives for an unparseable value, counts as gone.
bool Alive(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH); }

}  // namespace

std::string AnnouncementFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return (fs::path(runtime) / "kelpie").string();
    return "/tmp/kelpie-" + std::to_string(geteuid());
}

std::vector<AnnouncedTarget> ListAnnouncedTargets() {
    std::vector<AnnouncedTarget> targets;
    const std::string folder = AnnouncementFolder();
    // lstat does not follow links, so a symbolic link standing in for the folder fails the
    // directory test.
    struct stat st {};
    // Someone else's folder, or one others may write to, could announce any
    // device under a friendly name.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return targets;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("sim-") || !name.ends_with(".port")) continue;
        std::ifstream in(entry.path());
        AnnouncedTarget target;
        std::string line;
        // Lines without '=' and unknown keys are ignored; a repeated key keeps its last value, and
        // a value keeps everything after the first '='.
        while (std::getline(in, line)) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            if (key == "port") target.port = value;
            if (key == "part") target.part = value;
            if (key == "pid") target.pid = pid_t(std::atoi(value.c_str()));
        }
        // An error while checking the port path counts as the path not existing.
        if (target.port.empty() || !Alive(target.pid) || !fs::exists(target.port, ec)) continue;
        targets.push_back(target);
    }
    std::sort(targets.begin(), targets.end(),
              [](const AnnouncedTarget& a, const AnnouncedTarget& b) { return a.port < b.port; });
    return targets;
}

}  // namespace kelpie
