// The serial port layer on real pseudo-terminals, checked from the far side.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/serial_port.h"
#include "platform/tick.h"
#include "support/pseudo_terminal.h"

namespace {

using namespace platform;
using testsupport::PseudoTerminal;

class OpenPort : public ::testing::Test {
protected:
    // The slave is opened once per test and closed in TearDown, so each test starts with the port
    // held by this fixture.
    void SetUp() override {
        const SerialOpenResult r = SerialOpen(pty_.SlavePath());
        ASSERT_EQ(r.error, SerialOpenError::None);
        fd_ = r.fd;
    }
    void TearDown() override { SerialClose(fd_); }
    PseudoTerminal pty_;
    int fd_ = -1;
};

TEST_F(OpenPort, AnyRateWithEightDataBitsNoParityOneStopBitRaw) {
    // These include non-standard rates such as 14400 and 250000. The exact rate must be seen both
    // on the far side and by SerialGetRate.
    for (uint32_t rate : {115200u, 9600u, 14400u, 51200u, 102400u, 250000u}) {
        SerialState state;
        // The current state is read first, so any fields not set here keep their present values.
        ASSERT_TRUE(SerialGetState(fd_, state));
        state.baudRate = rate;
        state.byteSize = 8;
        state.parity = SerialParity::None;
        state.stopBits = SerialStopBits::One;
        state.binary = true;
        ASSERT_TRUE(SerialSetState(fd_, state)) << rate;
        EXPECT_EQ(pty_.SlaveRate(), rate);
        EXPECT_EQ(SerialGetRate(fd_), rate);
        const auto s = pty_.SlaveSettings();
        EXPECT_TRUE(s.cs8);
        EXPECT_FALSE(s.parity);
        EXPECT_FALSE(s.twoStopBits);
        EXPECT_FALSE(s.canonical);
        EXPECT_FALSE(s.echo);
        EXPECT_FALSE(s.outputProcessing);
        EXPECT_FALSE(s.inputTranslation);
    }
}

TEST_F(OpenPort, BytesPassUnchangedBothWays) {
    SerialState state;
    SerialGetState(fd_, state);
    state.binary = true;
    ASSERT_TRUE(SerialSetState(fd_, state));
    // Every byte value from 0 to 255 is sent, so any byte the terminal translated or took as a
    // control character would show up as a mismatch.
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);

    SerialTimeouts t;
    t.writeTotalConstantMs = 5000;
    uint32_t written = 0;
    ASSERT_TRUE(SerialWrite(fd_, all.data(), 256, t, &written));
    EXPECT_EQ(written, 256u);
    EXPECT_EQ(pty_.Receive(256), all);

    pty_.Send(all);
    std::vector<uint8_t> got(256);
    uint32_t n = 0;
    // A per-byte budget of 50 ms gives the 256-byte read up to 12800 ms.
    t.readTotalMultiplierMs = 50;
    ASSERT_TRUE(SerialRead(fd_, got.data(), 256, t, &n));
    EXPECT_EQ(n, 256u);
    EXPECT_EQ(got, all);
}

TEST_F(OpenPort, ReadWaitsItsBudgetAndReturnsWhatArrived) {
    SerialTimeouts t;
    t.readTotalMultiplierMs = 40;
    uint8_t buf[8];
    // Starting n at 99 proves the call itself writes the 0.
    uint32_t n = 99;
    const uint64_t start = MonotonicMs();
    ASSERT_TRUE(SerialRead(fd_, buf, 2, t, &n));
    const uint64_t waited = MonotonicMs() - start;
    EXPECT_EQ(n, 0u);
    // With only a multiplier set, the budget is bytes asked times multiplier, 2 × 40 = 80 ms. A
    // read that gets nothing still returns true, with n at 0.
    EXPECT_GE(waited, 79u) << "2 bytes x 40 ms";
    EXPECT_LT(waited, 5000u);

    pty_.Send({1, 2, 3});
    // Five bytes are asked but only three sent. The read returns those three once its 200 ms
    // budget runs out.
    ASSERT_TRUE(SerialRead(fd_, buf, 5, t, &n));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(buf[2], 3);
}

TEST_F(OpenPort, PurgeDropsPendingInput) {
    SerialState state;
    SerialGetState(fd_, state);
    ASSERT_TRUE(SerialSetState(fd_, state));
    pty_.Send({9, 9, 9});
    // Wait until the bytes are there to drop.
    uint8_t b;
    uint32_t n = 0;
    // Reading one byte proves the input has arrived, so the two bytes still queued are there for
    // the purge to drop.
    ASSERT_TRUE(SerialReadIdle(fd_, &b, 1, 2000, &n));
    ASSERT_EQ(n, 1u);
    ASSERT_TRUE(SerialPurge(fd_));
    SerialTimeouts t;
    t.readTotalMultiplierMs = 20;
    ASSERT_TRUE(SerialRead(fd_, &b, 1, t, &n));
    EXPECT_EQ(n, 0u);
}

// The fixture already holds the port, so a second open reports Busy with fd -1. The error text
// says "in use".
TEST_F(OpenPort, ASecondOpenFindsThePortBusy) {
    const SerialOpenResult again = SerialOpen(pty_.SlavePath());
    EXPECT_EQ(again.error, SerialOpenError::Busy);
    EXPECT_EQ(again.fd, -1);
    EXPECT_NE(SerialOpenErrorText(again, pty_.SlavePath()).find("in use"), std::string::npos);
}

// A pseudo-terminal has no modem lines; any result except Failed is accepted.
TEST_F(OpenPort, ModemLinesOnADeviceWithoutThemAreNoError) {
    EXPECT_NE(SerialSetModemLines(fd_, true, true), SerialLinesResult::Failed);
}

// A missing path gives NotFound, while /dev/null exists but is not a terminal and gives
// NotASerialPort.
TEST(SerialOpen, MissingAndNonSerialDevicesAreToldApart) {
    EXPECT_EQ(SerialOpen("/dev/no-such-serial-device").error, SerialOpenError::NotFound);
    EXPECT_EQ(SerialOpen("/dev/null").error, SerialOpenError::NotASerialPort);
}

TEST(SerialOpen, PermissionProblemsSayWhatToDo) {
    PseudoTerminal pty;
    if (geteuid() == 0) {
        // Root may open anything: try as an ordinary user in a child process.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            chmod(pty.SlavePath().c_str(), 0600);
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
            const SerialOpenResult r = SerialOpen(pty.SlavePath());
            const bool says = SerialOpenErrorText(r, pty.SlavePath()).find("permission denied") != std::string::npos;
            _exit(r.error == SerialOpenError::PermissionDenied && says ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot drop privileges here";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        // Mode 0 locks out even the owner. The text must say "permission denied; " and then advise
        // about a udev rule.
        ASSERT_EQ(chmod(pty.SlavePath().c_str(), 0), 0);
        const SerialOpenResult r = SerialOpen(pty.SlavePath());
        EXPECT_EQ(r.error, SerialOpenError::PermissionDenied);
        const std::string text = SerialOpenErrorText(r, pty.SlavePath());
        EXPECT_NE(text.find("permission denied; "), std::string::npos) << text;
        EXPECT_NE(text.find("udev rule"), std::string::npos) << text;
    }
}

}  // namespace
