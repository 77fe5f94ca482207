/*
 * Creates the file exclusively with mode 0600 or 0644, writes all of the content while retrying
 * interrupted writes, and syncs it to disk. On any failure after creation it removes the file and
 * reports the system's reason.
 */
#include "tools/cli/system/private_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace cli {

bool WriteNewFile(const std::string& path, const std::string& content, bool secret, std::string& error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, secret ? 0600 : 0644);
    if (fd < 0) {
        error = path + ": " + (errno == EEXIST ? "the file exists already; it is not replaced" : std::strerror(errno));
        return false;
    }
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    const bool ok = done == content.size() && fsync(fd) == 0;
    // Saved before close, which may change errno.
    const int why = errno;
    close(fd);
    if (!ok) {
        error = path + ": " + std::strerror(why);
        unlink(path.c_str());
    }
    return ok;
}

}  // namespace cli
