#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "records/system_parts.h"

namespace records {
namespace {

std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

}  // namespace

// The side files take the file's own mode.
std::string AlignSideFiles(const std::string& path) {
    struct stat file {};
    if (stat(path.c_str(), &file) != 0) return "";
    for (const char* suffix : kSideFiles) {
        const std::string side = path + suffix;
        struct stat st {};
        if (stat(side.c_str(), &st) != 0 || (st.st_mode & 07777) == (file.st_mode & 07777)) continue;
        if (chmod(side.c_str(), file.st_mode & 07777) != 0)
            return side + " has mode " + ModeText(st.st_mode) + ", not the file's " + ModeText(file.st_mode) +
                   ", and cannot be changed: " + std::strerror(errno);
    }
    return "";
}

// The file's mode is enforced by the open itself.
bool MarkedReadOnly(const std::string&) { return false; }

std::string UnwritableSideFile(const std::string& path) {
    for (const char* suffix : kSideFiles) {
        const std::string side = path + suffix;
        if (access(side.c_str(), F_OK) == 0 && access(side.c_str(), W_OK) != 0)
            return side + " cannot be written: " + std::strerror(errno);
    }
    return "";
}

// Left to the station: a network file system is mounted like any other here,
// and a share kept for one station alone serves.
std::string NetworkShareTrouble(const std::string&) { return ""; }

}  // namespace records
