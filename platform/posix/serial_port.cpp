#include "platform/serial_port.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/tick.h"

namespace platform {
namespace {

enum class WaitResult { Ready, Timeout, HungUp, Error };

WaitResult WaitReady(int fd, short events, const Deadline& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = poll(&p, 1, deadline.RemainingMs());
        if (r == 0) return WaitResult::Timeout;
        if (r < 0) {
            if (errno == EINTR) continue;
            return WaitResult::Error;
        }
        // A hung-up line also reports itself readable; the hang-up decides.
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return WaitResult::HungUp;
        if (p.revents & events) return WaitResult::Ready;
        return WaitResult::Error;
    }
}

// The errors of a device that is no longer there: unplugged, or a line
// whose other side hung up.
bool GoneError(int error) { return error == EIO || error == ENXIO || error == ENODEV || error == EBADF; }

// Reads until count bytes arrived or the deadline passed. With idleMs, the
// deadline moves to idleMs after each arrival. A line that hung up ends the
// read at once with false: nothing more will ever come from it, and waiting
// out the budget would only make every caller's retry loop spin.
bool ReadWithin(int fd, uint8_t* data, uint32_t count, Deadline deadline, uint32_t idleMs, uint32_t* got) {
    *got = 0;
    bool hungUp = false;
    while (*got < count) {
        const ssize_t n = read(fd, data + *got, count - *got);
        if (n > 0) {
            *got += uint32_t(n);
            if (idleMs) deadline = Deadline::In(idleMs);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return false;
        // What arrived before the hang-up has been read by now.
        if (hungUp) return false;
        if (deadline.Expired()) return true;
        switch (WaitReady(fd, POLLIN, deadline)) {
            case WaitResult::Ready: break;
            case WaitResult::Timeout: return true;
            case WaitResult::HungUp: hungUp = true; break;
            case WaitResult::Error: return false;
        }
    }
    return true;
}

}  // namespace

SerialOpenResult SerialOpen(const std::string& path) {
    SerialOpenResult result;
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.systemError = errno;
        switch (errno) {
            case ENOENT:
            case ENODEV:
            case ENXIO: result.error = SerialOpenError::NotFound; break;
            case EACCES:
            case EPERM: result.error = SerialOpenError::PermissionDenied; break;
            case EBUSY: result.error = SerialOpenError::Busy; break;
            default: result.error = SerialOpenError::Failed; break;
        }
        return result;
    }
    if (!isatty(fd)) {
        result.systemError = ENOTTY;
        result.error = SerialOpenError::NotASerialPort;
        close(fd);
        return result;
    }
    // TIOCEXCL keeps other users out (root is not kept out by it), the lock
    // keeps out every program that asks first, as serial tools do.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        result.systemError = errno;
        result.error = SerialOpenError::Busy;
        close(fd);
        return result;
    }
    SerialState state;
    if (SerialGetState(fd, state)) {
        state.binary = true;
        SerialSetState(fd, state);
    }
    result.fd = fd;
    return result;
}

void SerialClose(SerialHandle fd) {
    if (fd < 0) return;
    ioctl(fd, TIOCNXCL);
    close(fd);
}

bool SerialRead(SerialHandle fd, uint8_t* data, uint32_t count, const SerialTimeouts& timeouts, uint32_t* got) {
    const uint64_t budget = uint64_t(count) * timeouts.readTotalMultiplierMs + timeouts.readTotalConstantMs;
    return ReadWithin(fd, data, count, budget == 0 ? Deadline::Never() : Deadline::In(budget), 0, got);
}

bool SerialReadIdle(SerialHandle fd, uint8_t* data, uint32_t count, uint32_t idleMs, uint32_t* got) {
    return ReadWithin(fd, data, count, Deadline::In(idleMs), idleMs, got);
}

bool SerialWrite(SerialHandle fd, const uint8_t* data, uint32_t count, const SerialTimeouts& timeouts,
                 uint32_t* written) {
    *written = 0;
    const uint64_t budget = uint64_t(count) * timeouts.writeTotalMultiplierMs + timeouts.writeTotalConstantMs;
    const Deadline deadline = budget == 0 ? Deadline::Never() : Deadline::In(budget);
    while (*written < count) {
        const ssize_t n = write(fd, data + *written, count - *written);
        if (n > 0) {
            *written += uint32_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return false;
        if (WaitReady(fd, POLLOUT, deadline) != WaitResult::Ready) return false;
    }
    return true;
}

bool SerialWaitReadable(SerialHandle fd, uint32_t ms) { return WaitReady(fd, POLLIN, Deadline::In(ms)) == WaitResult::Ready; }

bool SerialLineGone(SerialHandle fd) {
    pollfd p{int(fd), 0, 0};  // no events asked: only a hang-up or an error is reported
    if (poll(&p, 1, 0) < 0) return errno == EBADF;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
    termios t{};
    return tcgetattr(fd, &t) != 0 && GoneError(errno);
}

bool SerialIsDevice(SerialHandle fd) { return fd >= 0 && isatty(int(fd)) == 1; }

namespace {

// A device node's number names the device whatever path reached it; a file
// that is no device is known by its inode.
uint64_t KeyOfStat(const struct stat& s) {
    if (S_ISCHR(s.st_mode)) return uint64_t(s.st_rdev) | (uint64_t(1) << 63);
    return (uint64_t(s.st_dev) << 40) ^ uint64_t(s.st_ino);
}

}  // namespace

uint64_t SerialDeviceKey(SerialHandle fd) {
    struct stat s {};
    if (fd < 0 || fstat(int(fd), &s) != 0) return 0;
    return KeyOfStat(s);
}

uint64_t SerialPathKey(const std::string& path) {
    struct stat s {};
    if (path.empty() || stat(path.c_str(), &s) != 0) return 0;
    return KeyOfStat(s);
}

bool SerialPurge(SerialHandle fd) { return tcflush(fd, TCIOFLUSH) == 0; }

bool SerialPurgeInput(SerialHandle fd) { return tcflush(fd, TCIFLUSH) == 0; }

bool SerialDrain(SerialHandle fd) {
    for (;;) {
        if (tcdrain(fd) == 0) return true;
        if (errno != EINTR) return false;
    }
}

SerialLinesResult SerialSetModemLines(SerialHandle fd, bool dtr, bool rts) {
    int lines = 0;
    if (ioctl(fd, TIOCMGET, &lines) != 0)
        return (errno == ENOTTY || errno == EINVAL) ? SerialLinesResult::NoModemLines : SerialLinesResult::Failed;
    lines = dtr ? (lines | TIOCM_DTR) : (lines & ~TIOCM_DTR);
    lines = rts ? (lines | TIOCM_RTS) : (lines & ~TIOCM_RTS);
    if (ioctl(fd, TIOCMSET, &lines) != 0)
        return (errno == ENOTTY || errno == EINVAL) ? SerialLinesResult::NoModemLines : SerialLinesResult::Failed;
    return SerialLinesResult::Done;
}

SerialLinesResult SerialGetModemLines(SerialHandle fd, bool* dsr, bool* cts) {
    int lines = 0;
    if (ioctl(fd, TIOCMGET, &lines) != 0)
        return (errno == ENOTTY || errno == EINVAL) ? SerialLinesResult::NoModemLines : SerialLinesResult::Failed;
    *dsr = (lines & TIOCM_DSR) != 0;
    *cts = (lines & TIOCM_CTS) != 0;
    return SerialLinesResult::Done;
}

}  // namespace platform
