// Rates the wire cannot carry, handed to the library by a caller that did not
// check them: refused before the frame that would carry them.
#include "target_fixture.h"

namespace flows {
namespace {

using sim::EventKind;

class WireRates : public TargetJob {};

TEST_P(WireRates, ABootRomRateWhoseDivisorDoesNotFitIsNeverSent) {
    sim::TargetConfig config;
    config.statusByte = 0x03;  // locked: no question
    config.protectedAtStart = true;
    // At this target's 22.1184 MHz the 16-bit divisor overflows below 11 baud.
    for (const int32_t rate : {1, 10}) {
        SCOPED_TRACE(rate);
        sim::VirtualTarget& target = Start(config);
        job_.baudRate = rate;
        EXPECT_EQ(Update(Pattern(100)), ResultSyncFailed);
        for (const sim::Event& e : target.Events())
            EXPECT_FALSE(e.kind == EventKind::Command && e.command == 0x00) << "no baud-switch frame";
    }
}

TEST_P(WireRates, ALoaderRateThatDoesNotFitItsByteIsNeverSent) {
    for (const int32_t rate : {1200, 614400, 921600}) {
        SCOPED_TRACE(rate);
        sim::TargetConfig config;
        config.part = "RZ-510";
        sim::VirtualTarget& target = Start(config);
        job_.baudRate = rate;
        EXPECT_EQ(Update(Pattern(100)), ResultSyncFailed);
        for (const sim::Event& e : target.Events())
            EXPECT_FALSE(e.kind == EventKind::LoaderFrame && e.command == 0x20) << "no rate-change frame";
        EXPECT_EQ(KelpieLinkLost(&job_), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Flows, WireRates, kAllLinkKinds, KindName);

}  // namespace
}  // namespace flows
