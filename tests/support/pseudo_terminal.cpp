#include "support/pseudo_terminal.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace testsupport {
namespace {

struct termios2 Get(int fd) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) throw std::runtime_error("TCGETS2 failed");
    return t;
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pty");
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("no pty name");
    slavePath_ = name;
}

PseudoTerminal::~PseudoTerminal() {
    if (master_ >= 0) close(master_);
}

uint32_t PseudoTerminal::SlaveRate() const { return Get(master_).c_ospeed; }

PseudoTerminal::Settings PseudoTerminal::SlaveSettings() const {
    const struct termios2 t = Get(master_);
    return {(t.c_cflag & CSIZE) == CS8,
            (t.c_cflag & PARENB) != 0,
            (t.c_cflag & CSTOPB) != 0,
            (t.c_lflag & ICANON) != 0,
            (t.c_lflag & ECHO) != 0,
            (t.c_oflag & OPOST) != 0,
            (t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP)) != 0};
}

void PseudoTerminal::Send(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            throw std::runtime_error("pty write failed");
        } else {
            pollfd p{master_, POLLOUT, 0};
            poll(&p, 1, 100);
        }
    }
}

std::vector<uint8_t> PseudoTerminal::Receive(size_t count, int timeoutMs) {
    std::vector<uint8_t> got;
    while (got.size() < count) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN)) break;
        uint8_t buf[4096];
        const ssize_t n = read(master_, buf, std::min(sizeof buf, count - got.size()));
        if (n <= 0) break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

std::vector<uint8_t> PseudoTerminal::Drain() {
    std::vector<uint8_t> got;
    uint8_t buf[4096];
    ssize_t n;
    while ((n = read(master_, buf, sizeof buf)) > 0) got.insert(got.end(), buf, buf + n);
    return got;
}

bool PseudoTerminal::LockRate() {
    struct termios locked {};
    locked.c_cflag = CBAUD;
    return ioctl(master_, TIOCSLCKTRMIOS, &locked) == 0;
}

void PseudoTerminal::HangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

}  // namespace testsupport
