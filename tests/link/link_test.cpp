// The link layer for all three kinds, on real pseudo-terminals: the adapters
// are reached through their device override, as on a machine without them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>

#include "kelpie_api.h"
#include "lib/link.h"
#include "lib/step_codes.h"
#include "platform/serial_port.h"
#include "platform/tick.h"
#include "support/pseudo_terminal.h"

namespace {

using namespace kelpie;
using testsupport::PseudoTerminal;

// Kind pairs a link kind value with a readable name; PrintTo below makes gtest print that name in
// failure messages, and the suite's name generator uses it for each instance's suffix, e.g.
// Link/EveryLinkKind.OpenSetsTheRateAndRawEightNOne/VB40.
struct Kind {
    int32_t kind;
    const char* name;
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

class EveryLinkKind : public ::testing::TestWithParam<Kind> {
protected:
    // For LinkCom the fixture opens the pseudo-terminal slave itself and hands the descriptor to
    // the link through comHandle, so the port belongs to the test. For the adapter kinds it only
    // points the kind's environment variable at the slave path (VB40 uses HOPWIRE_PORT, VB60 uses
    // SPANLINK_PORT) and leaves opening the device to LinkOpen.
    void SetUp() override {
        link_.kind = GetParam().kind;
        if (GetParam().kind == LinkCom) {
            const auto r = platform::SerialOpen(pty_.SlavePath());
            ASSERT_EQ(r.error, platform::SerialOpenError::None);
            fd_ = r.fd;
            link_.comHandle = fd_;
        } else {
            setenv(GetParam().kind == LinkVB40 ? "HOPWIRE_PORT" : "SPANLINK_PORT", pty_.SlavePath().c_str(), 1);
        }
    }
    // Both variables are unset whatever the kind, so no override reaches the next test; fd_ is
    // only set for LinkCom, so adapters skip SerialClose.
    void TearDown() override {
        unsetenv("HOPWIRE_PORT");
        unsetenv("SPANLINK_PORT");
        if (fd_ >= 0) platform::SerialClose(fd_);
    }
    bool IsAdapter() const { return GetParam().kind != LinkCom; }

    PseudoTerminal pty_;
    int fd_ = -1;
    LinkState link_;
};

TEST_P(EveryLinkKind, OpenSetsTheRateAndRawEightNOne) {
    ASSERT_EQ(LinkOpen(link_, 50, 115200), StepDone);
    EXPECT_EQ(pty_.SlaveRate(), 115200u);
    const auto s = pty_.SlaveSettings();
    EXPECT_TRUE(s.cs8);
    EXPECT_FALSE(s.parity);
    EXPECT_FALSE(s.twoStopBits);
    EXPECT_FALSE(s.canonical);
    EXPECT_FALSE(s.echo);
    EXPECT_FALSE(s.outputProcessing);

    // Every rate here is in the adapters' list, so all kinds must take it. The loop ends on 9600
    // on purpose, because the refused 1200 below must leave exactly that rate in place.
    for (uint32_t rate : {4800u, 51200u, 102400u, 9600u}) {
        ASSERT_EQ(LinkSetBaud(link_, rate), StepDone) << rate;
        EXPECT_EQ(pty_.SlaveRate(), rate);
    }
    // Rates outside the adapters' list: a serial port takes any rate.
    EXPECT_EQ(LinkSetBaud(link_, 1200), IsAdapter() ? StepRateNotSupported : StepDone);
    EXPECT_EQ(pty_.SlaveRate(), IsAdapter() ? 9600u : 1200u) << "a refused rate leaves the line as it was";
    EXPECT_EQ(LinkClose(link_), StepDone);
}

TEST_P(EveryLinkKind, WriteReadPurgeAndTheReadBudget) {
    ASSERT_EQ(LinkOpen(link_, 50, 9600), StepDone);
    // The bytes are arbitrary; the test only checks that all 8 reach the far side unchanged.
    const uint8_t frame[] = {0x5A, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x69};
    ASSERT_EQ(LinkWrite(link_, frame, 8), StepDone);
    EXPECT_EQ(pty_.Receive(8), std::vector<uint8_t>(frame, frame + 8));

    pty_.Send({0x5A, 0x34, 0x12, 0x69});
    uint8_t reply[4] = {};
    ASSERT_EQ(LinkRead(link_, reply, 4), StepDone);
    EXPECT_EQ(reply[1], 0x34);
    EXPECT_EQ(reply[3], 0x69);

    // Silence: one byte asked, nothing comes, the read gives up after its budget.
    const uint64_t start = platform::MonotonicMs();
    // LinkOpen was given a read budget of 50 ms. The bound of 49 allows a millisecond of clock
    // rounding, and the bound of 5000 catches a read that waits far longer than its budget.
    EXPECT_EQ(LinkRead(link_, reply, 1), StepReadFailed);
    const uint64_t waited = platform::MonotonicMs() - start;
    EXPECT_GE(waited, 49u);
    EXPECT_LT(waited, 5000u);

    // Bytes that wait in the line are dropped by a purge.
    pty_.Send({1, 2, 3});
    uint8_t one = 0;
    // One byte is read first so the test knows the bytes have arrived. The purge must then drop
    // the 2 and 3 still waiting, so the next one-byte read finds nothing.
    ASSERT_EQ(LinkRead(link_, &one, 1), StepDone);
    EXPECT_EQ(LinkPurge(link_), StepDone);
    EXPECT_EQ(LinkRead(link_, &one, 1), StepReadFailed);
    EXPECT_EQ(LinkClose(link_), StepDone);
}

// For LinkCom, closing must leave the caller's descriptor open and writable. For an adapter,
// closing must free the device, so a fresh SerialOpen succeeds where it would otherwise report
// Busy. A second close has nothing left to release and still returns StepDone.
TEST_P(EveryLinkKind, CloseKeepsTheCallersPortAndReleasesAnAdapter) {
    ASSERT_EQ(LinkOpen(link_, 50, 57600), StepDone);
    ASSERT_EQ(LinkClose(link_), StepDone);
    if (!IsAdapter()) {
        EXPECT_NE(fcntl(fd_, F_GETFD), -1) << "the caller's port stays open";
        const uint8_t b = 0x42;
        EXPECT_EQ(LinkWrite(link_, &b, 1), StepDone);
        EXPECT_EQ(pty_.Receive(1), std::vector<uint8_t>{0x42});
        return;
    }
    const auto again = platform::SerialOpen(pty_.SlavePath());
    EXPECT_EQ(again.error, platform::SerialOpenError::None) << "the adapter let go of its device";
    platform::SerialClose(again.fd);
    EXPECT_EQ(LinkClose(link_), StepDone) << "nothing left to release";
}

INSTANTIATE_TEST_SUITE_P(Link, EveryLinkKind,
                         ::testing::Values(Kind{LinkCom, "Com"}, Kind{LinkVB40, "VB40"}, Kind{LinkVB60, "VB60"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reuses the fixture unchanged; the instantiation at the end of the file limits it to the two
// adapter kinds.
class EveryAdapter : public EveryLinkKind {};

TEST_P(EveryAdapter, RateIndexesAndCodes) {
    struct Case {
        uint32_t rate;
        uint32_t index;
    };
    // Each rate maps to its position in the adapters' list, 0 to 7. For VB60 the stream's rate
    // code is that index plus 3, so 51200 gives index 4 and code 7. The other VB60 fields are
    // fixed values checked after each open.
    for (const Case c : {Case{4800, 0}, Case{9600, 1}, Case{19200, 2}, Case{38400, 3}, Case{51200, 4},
                         Case{57600, 5}, Case{102400, 6}, Case{115200, 7}}) {
        ASSERT_EQ(LinkOpen(link_, 50, c.rate), StepDone) << c.rate;
        EXPECT_EQ(BridgeRateIndex(c.rate), int(c.index));
        EXPECT_EQ(pty_.SlaveRate(), c.rate);
        if (GetParam().kind == LinkVB60) {
            EXPECT_EQ(link_.vb60Stream.field[1], c.index + 3) << "rate code";
            EXPECT_EQ(link_.vb60Stream.field[0], 1u);
            EXPECT_EQ(link_.vb60Stream.field[17], 0x100u);
            EXPECT_EQ(link_.vb60GpioMode.field[19], 2u);
            EXPECT_EQ(link_.vb60GpioData.field[21], 1u);
            EXPECT_EQ(link_.vb60Io.field[0], 1u);
        }
        const BridgeDevice& d = GetParam().kind == LinkVB40 ? link_.vb40Device : link_.vb60Device;
        EXPECT_EQ(d.vendorId, uint32_t(BridgeVendorId));
        EXPECT_EQ(d.productId, uint32_t(GetParam().kind == LinkVB40 ? Vb40ProductId : Vb60ProductId));
        // readTimeout takes the 50 passed to LinkOpen, while writeTimeout is a fixed 5000 for both
        // adapters.
        EXPECT_EQ(d.readTimeout, 50u);
        EXPECT_EQ(d.writeTimeout, 5000u);
        EXPECT_EQ(d.reserved, 0u);
        ASSERT_EQ(LinkClose(link_), StepDone);
    }
}

// A refused rate returns StepRateNotSupported but leaves the device held, since a second open
// finds it Busy. The caller must still call LinkClose to release it.
TEST_P(EveryAdapter, ARateOutsideTheListLeavesTheAdapterConnected) {
    EXPECT_EQ(LinkOpen(link_, 50, 1200), StepRateNotSupported);
    EXPECT_EQ(platform::SerialOpen(pty_.SlavePath()).error, platform::SerialOpenError::Busy);
    EXPECT_EQ(LinkClose(link_), StepDone);
}

TEST_P(EveryAdapter, AMissingAdapterFailsToConnect) {
    // This replaces the path set in SetUp with one that does not exist, so connecting fails before
    // any rate is tried.
    setenv(GetParam().kind == LinkVB40 ? "HOPWIRE_PORT" : "SPANLINK_PORT", "/dev/no-such-adapter", 1);
    EXPECT_EQ(LinkOpen(link_, 50, 115200), StepConnectFailed);
}

TEST_P(EveryAdapter, ADeviceThatRefusesTheRateIsReleased) {
    // LockRate makes the terminal refuse rate changes. LinkOpen must then report
    // StepConfigureFailed and still release the device.
    if (!pty_.LockRate()) GTEST_SKIP() << "locking a terminal's settings needs CAP_SYS_ADMIN";
    EXPECT_EQ(LinkOpen(link_, 50, 115200), StepConfigureFailed);
    const auto again = platform::SerialOpen(pty_.SlavePath());
    EXPECT_EQ(again.error, platform::SerialOpenError::None) << "the adapter let go of its device";
    platform::SerialClose(again.fd);
}

TEST_P(EveryAdapter, AnAdapterThatWentAwayCannotBeReleasedCleanly) {
    ASSERT_EQ(LinkOpen(link_, 50, 115200), StepDone);
    // After the hang-up the baud change fails and so does its release, reported as
    // StepDisconnectFailed. The handle is dropped anyway, so the following close returns StepDone.
    pty_.HangUp();  // unplugged under the adapter
    EXPECT_EQ(LinkSetBaud(link_, 9600), StepDisconnectFailed) << "configuring fails, and so does the release";
    EXPECT_EQ(LinkClose(link_), StepDone) << "its handle is gone already";

    // A fresh pseudo-terminal is needed, because the first one is hung up; here the hang-up comes
    // while the link is open, and LinkClose itself reports the failed release.
    PseudoTerminal other;
    setenv(GetParam().kind == LinkVB40 ? "HOPWIRE_PORT" : "SPANLINK_PORT", other.SlavePath().c_str(), 1);
    ASSERT_EQ(LinkOpen(link_, 50, 9600), StepDone);
    other.HangUp();
    EXPECT_EQ(LinkClose(link_), StepDisconnectFailed);
}

INSTANTIATE_TEST_SUITE_P(Link, EveryAdapter, ::testing::Values(Kind{LinkVB40, "VB40"}, Kind{LinkVB60, "VB60"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
