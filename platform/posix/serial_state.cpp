// Port settings through termios2, so that any rate the driver accepts can be
// set (the classic termios interface knows only the fixed Bxxx rates).
// <asm/termbits.h> clashes with <termios.h>, hence a file of its own.
#include "platform/serial_port.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace platform {
namespace {

struct StandardRate {
    uint32_t rate;
    unsigned code;
};

constexpr StandardRate kStandardRates[] = {
    {50, B50},         {75, B75},           {110, B110},         {134, B134},
    {150, B150},       {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},     {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},     {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200}, {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

unsigned RateCode(uint32_t rate) {
    for (const auto& r : kStandardRates)
        if (r.rate == rate) return r.code;
    return BOTHER;
}

// The rate the driver runs at: the Bxxx code in c_cflag decides, c_ospeed
// only counts with BOTHER (a driver may keep the code and ignore the speed).
uint32_t RateOf(const struct termios2& t) {
    const unsigned code = t.c_cflag & CBAUD;
    if (code == BOTHER) return t.c_ospeed;
    for (const auto& r : kStandardRates)
        if (r.code == code) return r.rate;
    return 0;
}

}  // namespace

uint32_t SerialGetRate(SerialHandle fd) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return 0;
    return RateOf(t);
}

bool SerialGetState(SerialHandle fd, SerialState& state) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    state.baudRate = RateOf(t);
    switch (t.c_cflag & CSIZE) {
        case CS5: state.byteSize = 5; break;
        case CS6: state.byteSize = 6; break;
        case CS7: state.byteSize = 7; break;
        default: state.byteSize = 8; break;
    }
    state.parity = !(t.c_cflag & PARENB) ? SerialParity::None
                   : (t.c_cflag & PARODD) ? SerialParity::Odd
                                          : SerialParity::Even;
    state.stopBits = (t.c_cflag & CSTOPB) ? SerialStopBits::Two : SerialStopBits::One;
    state.binary = !(t.c_lflag & ICANON) && !(t.c_oflag & OPOST);
    state.rtsCtsFlow = (t.c_cflag & CRTSCTS) != 0;
    state.xonXoffFlow = (t.c_iflag & (IXON | IXOFF)) != 0;
    return true;
}

bool SerialSetState(SerialHandle fd, const SerialState& state) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;

    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= CREAD | CLOCAL;
    switch (state.byteSize) {
        case 5: t.c_cflag |= CS5; break;
        case 6: t.c_cflag |= CS6; break;
        case 7: t.c_cflag |= CS7; break;
        default: t.c_cflag |= CS8; break;
    }
    if (state.parity != SerialParity::None) {
        t.c_cflag |= PARENB;
        if (state.parity == SerialParity::Odd) t.c_cflag |= PARODD;
    }
    if (state.stopBits == SerialStopBits::Two) t.c_cflag |= CSTOPB;
    if (state.rtsCtsFlow) t.c_cflag |= CRTSCTS;

    if (state.binary) {
        // Raw: every byte passes unchanged, nothing is echoed or interpreted.
        t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY | IMAXBEL | IUCLC);
        t.c_oflag &= ~OPOST;
        t.c_lflag &= ~(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN);
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
    }
    // Software flow control would swallow 0x11 and 0x13 from binary data, so
    // raw mode turns it off; hardware flow control stays as the port has it.
    t.c_iflag &= ~(IXON | IXOFF);
    if (state.xonXoffFlow && !state.binary) t.c_iflag |= IXON | IXOFF;

    const unsigned code = RateCode(state.baudRate);
    t.c_cflag |= code;
    t.c_ospeed = state.baudRate;
    t.c_ispeed = state.baudRate;  // input rate follows the output rate (B0 in the input bits)
    return ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace platform
