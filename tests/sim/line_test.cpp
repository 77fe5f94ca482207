// The line model on a real pseudo-terminal: bytes at a rate the chip's UART
// is not on arrive as garbage, in both directions.
#include "target_session.h"

namespace {

using namespace simtest;
using sim::EventKind;

struct RateCase {
    uint32_t hostRate;
    bool garbled;
};

class HostRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(HostRate, ChipOn9600ReadsOnlyCloseRates) {
    sim::TargetConfig config = Config();
    config.flashFill = 0x00;
    TargetSession s(config, 9600);
    s.Connect();
    ASSERT_TRUE(s.host.SetRate(GetParam().hostRate));
    const std::vector<uint8_t> erase = Frame(0x01, 1, 0);
    s.host.Send(erase);
    ASSERT_TRUE(s.Settled());
    const std::vector<uint8_t> received = s.target.Received();
    ASSERT_GE(received.size(), erase.size());
    const std::vector<uint8_t> tail(received.end() - long(erase.size()), received.end());
    if (GetParam().garbled) {
        std::vector<uint8_t> expected;
        for (uint8_t b : erase) expected.push_back(sim::Garble(b));
        EXPECT_EQ(tail, expected);
        EXPECT_EQ(s.Sent(), 10u);  // sync reply and identity only
        EXPECT_EQ(s.target.Flash()[0], 0x00);
    } else {
        EXPECT_EQ(tail, erase);
        EXPECT_EQ(s.host.Receive(1, kWaitMs), std::vector<uint8_t>{0x00});
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, HostRate,
                         ::testing::Values(RateCase{9600, false}, RateCase{9800, false}, RateCase{9400, false},
                                           RateCase{9900, true}, RateCase{9300, true}, RateCase{19200, true},
                                           RateCase{4800, true}, RateCase{115200, true}));

TEST(Line, AnswersAtAnotherRateReachTheHostAsGarbage) {
    TargetSession s(Config());
    s.host.Send(kSync);
    ASSERT_EQ(s.host.Receive(4, kWaitMs).size(), 4u);
    s.target.SetTransmitHold(true);
    s.host.Send(kIdentityRequest);
    ASSERT_TRUE(s.target.WaitForEvent(EventKind::IdentitySent, kWait));
    ASSERT_TRUE(s.host.SetRate(19200));
    s.target.SetTransmitHold(false);
    std::vector<uint8_t> expected;
    for (uint8_t b : {0x10, 0xC0, 0x01, 0x04, 0x01, 0x05}) expected.push_back(sim::Garble(b));
    EXPECT_EQ(s.host.Receive(6, kWaitMs), expected);
    EXPECT_EQ(s.target.Stats().garbledToHost, 6u);
}

// A host that keeps the terminal's local modes has its settings announced to
// the target; one that writes its terminal from scratch is polled for. Either
// way each change is logged, and a setting never reads as a byte.
TEST(Line, HostRateChangesAreLogged) {
    for (const auto setup : {simtest::HostClient::Setup::ReadAndChange, simtest::HostClient::Setup::FromScratch}) {
        SCOPED_TRACE(setup == simtest::HostClient::Setup::FromScratch ? "from scratch" : "read and changed");
        sim::VirtualTarget target(Config());
        simtest::HostClient host(target.PortPath(), 9600, setup);
        ASSERT_TRUE(host.Ok());
        const uint32_t rates[] = {57600, 19200, 115200};
        for (size_t i = 0; i < std::size(rates); ++i) {
            ASSERT_TRUE(host.SetRate(rates[i]));
            const auto changed = target.WaitForEvent(EventKind::HostRateChanged, kWait, i + 1);
            ASSERT_TRUE(changed);
            EXPECT_EQ(changed->rate, rates[i]);
        }
        EXPECT_EQ(target.HostRate(), 115200u);
        host.Send({0x55});
        ASSERT_TRUE(target.WaitUntil([](const sim::TargetView& v) { return !v.received.empty(); }, kWait));
        EXPECT_EQ(target.Received().size(), 1u);
    }
}

TEST(Line, PacedLineCarriesTheSameBytes) {
    sim::TargetConfig config = Config();
    config.paced = true;
    TargetSession s(config, 115200);
    EXPECT_EQ(s.Connect(), (std::vector<uint8_t>{0x10, 0xC0, 0x01, 0x04, 0x01, 0x05}));
    s.host.Send(Frame(0x04, 1));
    EXPECT_EQ(s.host.Receive(256, kWaitMs), sim::DefaultInfoBlock());
}

}  // namespace
