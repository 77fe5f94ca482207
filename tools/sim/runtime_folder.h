// Where running targets announce themselves, so that a port list can offer
// them: one file per target in a per-user runtime folder,
// $XDG_RUNTIME_DIR/kelpie/ or, without it, /tmp/kelpie-<uid>/.
// The file sim-<pid>.port holds key=value lines: port, part, pid; a process
// that announces several targets at once names the others sim-<pid>-<n>.port.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sim {

std::filesystem::path RuntimeFolder();

struct AnnouncedTarget {
    std::filesystem::path file;
    std::string port;
    std::string part;
    pid_t pid = 0;
};

// Announces a port for as long as it lives.
class PortAnnouncement {
public:
    PortAnnouncement(const std::string& port, const std::string& part);
    ~PortAnnouncement();
    PortAnnouncement(const PortAnnouncement&) = delete;
    PortAnnouncement& operator=(const PortAnnouncement&) = delete;

    bool Ok() const { return !file_.empty(); }
    const std::string& Error() const { return error_; }
    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
    std::string error_;
    int slot_ = -1;
};

// The targets announced by running processes; files left behind by
// processes that are gone are skipped (and removed when asked to).
std::vector<AnnouncedTarget> ListAnnouncedTargets(bool removeStale = false);

}  // namespace sim
