/*
 * Tells whether the group or others hold read or write bits on a path, naming the full mode in
 * words.
 */
#include "platform/file_mode.h"

#include <sys/stat.h>

#include <cstdio>

namespace platform {
namespace {

// Empty when stat fails or none of bits is set; otherwise the mode goes out as four octal digits
// and "others" wins over "its group" when an other-bit matched. Example: 0664 tested for writing
// gives "mode 0664: its group may write to it".
std::string Told(const std::string& path, mode_t bits, const char* may) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || (st.st_mode & bits) == 0) return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    return std::string("mode ") + mode + ": " + ((st.st_mode & bits & (S_IWOTH | S_IROTH)) ? "others" : "its group") +
           " may " + may + " it";
}

}  // namespace

std::string WritableByOthers(const std::string& path) { return Told(path, S_IWGRP | S_IWOTH, "write to"); }

std::string ReadableByOthers(const std::string& path) { return Told(path, S_IRGRP | S_IROTH, "read"); }

}  // namespace platform
