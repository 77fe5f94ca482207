/*
 * Drives the host's side of the line: the port is opened nonblocking and set raw through termios2
 * ioctls, which take any integer baud rate. Bytes then move by write and read, paced with poll. If
 * open or the first TCGETS2 fails, fd_ stays -1 and Ok reports false.
 */
#include "host_client.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace simtest {

HostClient::HostClient(const std::string& path, uint32_t rate, Setup setup) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    struct termios2 t {};
    if (ioctl(fd_, TCGETS2, &t) != 0) {
        close(fd_);
        fd_ = -1;
        return;
    }
    t.c_iflag = 0;
    t.c_oflag = 0;
    if (setup == Setup::FromScratch) t.c_lflag = 0;
    // BOTHER in the output field and the shifted input field makes the driver take c_ospeed and
    // c_ispeed as plain numbers, so a rate such as 115200 needs no B constant.
    t.c_cflag = CS8 | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
    t.c_ospeed = t.c_ispeed = rate;
    // With VMIN and VTIME at zero a read returns at once with whatever is there; Receive does its
    // waiting with poll instead.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ioctl(fd_, TCSETS2, &t);
    Purge();
}

HostClient::~HostClient() {
    if (fd_ >= 0) close(fd_);
}

bool HostClient::SetRate(uint32_t rate) {
    struct termios2 t {};
    if (ioctl(fd_, TCGETS2, &t) != 0) return false;
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ospeed = t.c_ispeed = rate;
    return ioctl(fd_, TCSETS2, &t) == 0;
}

uint32_t HostClient::Rate() const {
    struct termios2 t {};
    return ioctl(fd_, TCGETS2, &t) == 0 ? t.c_ospeed : 0;
}

// A partial write resumes where it stopped. A full port gets up to 100 ms to drain before the next
// try. Any other error ends the send, and the rest is neither sent nor counted in written_.
void HostClient::Send(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            written_ += uint64_t(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, 100);
        }
    }
}

// The timeout restarts on every wait, so a slow trickle can take longer than timeoutMs in total; a
// short result means the bytes stopped coming.
std::vector<uint8_t> HostClient::Receive(size_t count, int timeoutMs) {
    std::vector<uint8_t> got;
    while (got.size() < count) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) break;
        uint8_t buf[4096];
        const ssize_t n = read(fd_, buf, std::min(sizeof buf, count - got.size()));
        if (n <= 0) break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

void HostClient::Purge() { ioctl(fd_, TCFLSH, TCIOFLUSH); }

std::vector<uint8_t> Frame(uint8_t command, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4) {
    return {0x5A, command, p0, p1, p2, p3, p4, 0x69};
}

}  // namespace simtest
