/*
 * POSIX versions of the system helpers: the data folder from XDG_DATA_HOME or the home folder, the
 * host name, and random bytes from getrandom.
 */
#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "records/log_files.h"
#include "records/system_parts.h"

namespace records {
namespace {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

}  // namespace

const char kPathSeparator = '/';

// $XDG_DATA_HOME/kelpie, or ~/.local/share/kelpie.
std::string DataFolder() {
    // A relative XDG_DATA_HOME is ignored, since only a path starting with "/" is taken.
    if (const char* value = std::getenv("XDG_DATA_HOME"); value && value[0] == '/') return std::string(value) + "/kelpie";
    return HomeFolder() + "/.local/share/kelpie";
}

std::string HostName() {
    char name[256] = {};
    // One byte is held back and the buffer starts zeroed, so the name always ends in a terminator,
    // even when it is cut short.
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "unknown";
    return name;
}

bool FillRandom(uint8_t* bytes, size_t count) {
    size_t got = 0;
    while (got < count) {
        const ssize_t n = getrandom(bytes + got, count - got, 0);
        if (n > 0) got += size_t(n);
        else if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace records
