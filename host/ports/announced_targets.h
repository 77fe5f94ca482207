// Virtual targets that announce their ports in the per-user runtime folder:
// $XDG_RUNTIME_DIR/kelpie/ or, without it, /tmp/kelpie-<uid>/, one file
// sim-<pid>.port of key=value lines (port, part, pid) per running target.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace kelpie {

struct AnnouncedTarget {
    std::string port;
    std::string part;
    pid_t pid = 0;
};

std::string AnnouncementFolder();

// The live ones, by port name. Files of processes that are gone, files whose
// port no longer exists, and a folder that is not this user's own are skipped.
std::vector<AnnouncedTarget> ListAnnouncedTargets();

}  // namespace kelpie
