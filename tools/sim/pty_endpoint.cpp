// termios2 (<asm/termbits.h>) clashes with <termios.h>; this file uses only the former.
#include "tools/sim/pty_endpoint.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace sim {
namespace {

// A raw 8N1 line at 9600 until the host sets what it wants.
bool MakeRaw(int fd) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN);
    // With the master in packet mode, a slave in EXTPROC wakes the master each
    // time its terminal is set: the host's rate changes arrive as events. A
    // raw line discipline does nothing else with it.
    t.c_lflag |= EXTPROC;
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= CS8 | CREAD | CLOCAL | B9600;
    t.c_ospeed = t.c_ispeed = 9600;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace

PtyEndpoint::PtyEndpoint() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    char name[128];
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        error_ = std::string("no pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0) close(master);
        return;
    }
    const int keeper = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    int packet = 1;
    if (keeper < 0 || !MakeRaw(keeper) || ioctl(master, TIOCPKT, &packet) != 0) {
        error_ = std::string("cannot set up ") + name + ": " + std::strerror(errno);
        if (keeper >= 0) close(keeper);
        close(master);
        return;
    }
    master_ = master;
    keeper_ = keeper;
    slavePath_ = name;
}

PtyEndpoint::~PtyEndpoint() { Close(); }

void PtyEndpoint::Close() {
    if (keeper_ >= 0) close(keeper_);
    if (master_ >= 0) close(master_);
    keeper_ = master_ = -1;
}

uint32_t PtyEndpoint::HostRate() {
    // On a master, the terminal ioctls act on the slave: this is the host's setting.
    struct termios2 t {};
    if (master_ < 0 || ioctl(master_, TCGETS2, &t) != 0) return 0;
    // A host that wrote its terminal without the flag keeps its rate changes
    // to itself from then on: they must be polled for.
    announcesSettings_ = (t.c_lflag & EXTPROC) != 0;
    return t.c_ospeed;
}

long PtyEndpoint::Read(uint8_t* data, size_t count) {
    uint8_t packet[4097];
    for (;;) {
        const ssize_t n = read(master_, packet, std::min(count, sizeof packet - 1) + 1);
        if (n <= 0) return long(n);
        if (packet[0] == TIOCPKT_DATA) {
            std::memcpy(data, packet + 1, size_t(n - 1));
            return long(n - 1);
        }
        // A status alone (terminal set, flushed, output stopped): it has woken
        // the reader, which reads the host's settings anew; no bytes came.
    }
}

size_t PtyEndpoint::Write(const uint8_t* data, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = write(master_, data + done, count - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    return done;
}

}  // namespace sim
