/*
 * Reads files whole and replaces them through a temporary file renamed over the target.
 */
#include "platform/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool ReadWholeFile(const std::string& path, std::string& content, bool* missing) {
    *missing = false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *missing = (errno == ENOENT || errno == ENOTDIR);
        return false;
    }
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) content.append(chunk, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool ReplaceFileContent(const std::string& path, const std::string& content) {
    std::string target = path;
    // Resolving links first makes the rename replace the file a link points to, not the link; a
    // path that cannot be resolved, such as a file not yet made, is used as given.
    if (char* real = realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    // The temporary file sits in the target's folder, so the rename stays within one file system
    // and swaps the names at once.
    std::string temp = target + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) {
        fchmod(fd, st.st_mode & 07777);
    } else {
        // umask can only be read by setting it, so it is set and restored; a new file gets 0666
        // less the mask, as open would give it.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    size_t done = 0;
    bool ok = true;
    while (done < content.size()) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += size_t(n);
    }
    // The content reaches the disk before the name points to it, and a failed close counts as a
    // failed write.
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
