// Who answered: the identity a job's handshake found, readable while the job
// runs and after it ended; the identify call that changes nothing; a
// programming rate of 0 that means the highest the target makes.
#include <future>

#include "target_fixture.h"

namespace flows {
namespace {

using sim::EventKind;

class Identity : public TargetJob {
protected:
    // The struct is zeroed first, so a call that fills nothing leaves found at 0. The return value
    // of KelpieGetIdentity is not checked here.
    KelpieIdentity Found() const {
        KelpieIdentity id{};
        KelpieGetIdentity(&job_, &id);
        return id;
    }
    int32_t Identify() {
        // stop_ is cleared before each call, so a stop left over from an earlier case cannot end
        // this one.
        stop_ = 0;
        return KelpieIdentify(&job_) & 0xFFFF;
    }
};

TEST_P(Identity, IdentifyReadsWhoAnsweredAndChangesNothing) {
    struct Case {
        const char* what;
        std::optional<uint16_t> deviceId;
        uint16_t bootVersion;
        uint8_t status;
        bool isProtected;
        int32_t customerId;
        int32_t protectState;
        int32_t catalogueIndex;
    };
    // A missing device id makes the target report 0xC010, the chosen part, at catalogue row 0.
    // 0xC017 is row 5, and an id in no row gives -1. A boot version of 0x00FF has no customer
    // byte, so both the customer id and the protect state come back unknown.
    const Case cases[] = {
        {"the chosen part, unlocked", std::nullopt, 0x0104, 0x01, false, 5, KelpieProtectClear, 0},
        {"the chosen part, locked", std::nullopt, 0x0104, 0x03, true, 5, KelpieProtectSet, 0},
        {"another part of the catalogue", uint16_t(0xC017), 0x0104, 0x01, false, 5, KelpieProtectClear, 5},
        {"a device id of no part", uint16_t(0xBEEF), 0x0104, 0x01, false, 5, KelpieProtectClear, -1},
        {"a boot ROM before the customer byte", std::nullopt, 0x00FF, 0x01, false, -1, KelpieProtectUnknown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::TargetConfig config;
        config.deviceId = c.deviceId;
        config.bootVersion = c.bootVersion;
        config.statusByte = c.status;
        config.protectedAtStart = c.isProtected;
        // Flash is filled with a non-erased byte, so an untouched flash can be told apart from an
        // erased one.
        config.flashFill = 0x3C;
        sim::VirtualTarget& target = Start(config);
        ASSERT_EQ(Identify(), ResultPass);
        const KelpieIdentity id = Found();
        EXPECT_EQ(id.found, 1);
        EXPECT_EQ(id.updatePath, 1);
        EXPECT_EQ(id.deviceId, c.deviceId.value_or(0xC010));
        EXPECT_EQ(id.bootVersion, c.bootVersion);
        EXPECT_EQ(id.customerId, c.customerId);
        EXPECT_EQ(id.protectState, c.protectState);
        EXPECT_EQ(id.catalogueIndex, c.catalogueIndex);
        // The clock is measured, not reported, so it is only checked to within 1%.
        EXPECT_NEAR(double(id.clockHz), 22118400.0, 22118400.0 * 0.01);
        // 115200 is what SearchMaxBaud gives for 22118400 Hz on every link kind.
        EXPECT_EQ(id.maxBaud, 115200u);
        EXPECT_TRUE(target.WaitUntil([](const sim::TargetView& v) { return v.finishes == 1; }, 5s))
            << "the session ends with the finish bytes";
        // Identify runs only the handshake: no command event may appear, and flash and protection
        // must stay exactly as configured.
        EXPECT_EQ(CountEvents(target.Events(), EventKind::Command), 0u) << "no command reached the target";
        EXPECT_EQ(target.Flash(), std::vector<uint8_t>(target.Flash().size(), 0x3C));
        EXPECT_EQ(target.Protected(), c.isProtected);
        TearDown();
    }
}

TEST_P(Identity, ALoaderPartAnswersItsPing) {
    sim::TargetConfig config;
    config.part = "RZ-510";
    sim::VirtualTarget& target = Start(config);
    ASSERT_EQ(Identify(), ResultPass);
    const KelpieIdentity id = Found();
    EXPECT_EQ(id.found, 1);
    // A loader part takes path 2, where the boot-ROM parts above report path 1.
    EXPECT_EQ(id.updatePath, 2);
    EXPECT_EQ(id.catalogueIndex, -1) << "its boot ROM reports no device id";
    for (const sim::Event& e : target.Events())
        EXPECT_FALSE(e.kind == EventKind::LoaderFrame && e.command != 0x00) << "nothing but the ping";
}

TEST_P(Identity, NobodyThereStoppedAndFoundNothing) {
    sim::TargetConfig config;
    config.silent = true;
    Start(config);
    // The silent target means the stop after 12 bytes ends the handshake, so nothing is ever
    // found.
    std::thread stopper = StopWhen([](const sim::TargetView& v) { return v.received.size() >= 12; });
    EXPECT_EQ(KelpieIdentify(&job_) & 0xFFFF, ResultStopped);
    stopper.join();
    EXPECT_EQ(Found().found, 0);

    JobRequest never{};
    KelpieIdentity id{};
    // A request the library never handled has no identity to give, and a null output pointer is
    // refused as well. Both give 0.
    EXPECT_EQ(KelpieGetIdentity(&never, &id), 0) << "a job the library never saw";
    EXPECT_EQ(KelpieGetIdentity(&job_, nullptr), 0);
}

// What no catalogue part could be is no target found: a rate no part's UART
// hears is refused before a byte is sent, and a clock far above any part's
// (what answered was not one) ends the call with nobody found.
TEST_P(Identity, WhatNoPartCouldBeIsNotFound) {
    sim::VirtualTarget& target = Start();
    const int32_t rate = job_.checkRate;
    // No catalogue UART runs at 2 GHz, so the call gives up before opening the line.
    job_.checkRate = 2000000000;
    EXPECT_EQ(Identify(), ResultNoDevice);
    EXPECT_EQ(Found().found, 0);
    EXPECT_TRUE(target.Received().empty()) << "nothing went out at a rate no part hears";
    TearDown();
    // The rate is restored so the second half runs at the fixture's usual check rate.
    job_.checkRate = rate;

    sim::TargetConfig fast;
    fast.clockHz = 60000000;  // no part of the catalogue runs at 60 MHz
    Start(fast);
    EXPECT_EQ(Identify(), ResultNoDevice);
    EXPECT_EQ(Found().found, 0);
}

TEST_P(Identity, AnUpdateKeepsItsIdentityReadableWhileItRuns) {
    sim::TargetConfig config;
    config.deviceId = 0xC017;  // the wrong part for RZ-310
    // Command 0x01 is never answered, which holds the second update in place while its identity is
    // read.
    config.faults = {sim::FaultOn(sim::Fault::On::Command, sim::FaultAction::Silent, 0x01)};
    Start(config);
    // The device-id check fails before any command, yet the identity from the handshake still
    // reports what answered.
    EXPECT_EQ(Update(Pattern(100)), ResultDeviceId);
    EXPECT_EQ(Found().deviceId, 0xC017);
    EXPECT_EQ(Found().catalogueIndex, 5) << "the RZ-410's row";
    TearDown();

    config.deviceId.reset();
    sim::VirtualTarget& target = Start(config);
    // The update runs on its own thread so this thread can read the identity while the update
    // blocks.
    std::future<int32_t> result = std::async(std::launch::async, [&] { return Update(Pattern(100)); });
    ASSERT_TRUE(target.WaitUntil(
        [](const sim::TargetView& v) {
            for (const sim::Event& e : v.events)
                if (e.kind == EventKind::Command && e.command == 0x01) return true;
            return false;
        },
        20s));
    const KelpieIdentity running = Found();  // asked from this thread while the job waits on the erase
    EXPECT_EQ(running.found, 1);
    EXPECT_EQ(running.deviceId, 0xC010);
    // atomic_ref is used because the job thread reads stop_ while this thread writes it. The stop
    // ends the wait on the silent command, giving ResultEraseFailed.
    std::atomic_ref<int32_t>(stop_).store(1);
    EXPECT_EQ(result.get(), ResultEraseFailed);
    EXPECT_EQ(Found().deviceId, 0xC010) << "and after it ended";
}

TEST_P(Identity, RateZeroProgramsAtTheHighestRateTheTargetMakes) {
    struct Case {
        uint32_t clockHz;
        uint32_t comRate;
        uint32_t adapterRate;
    };
    // The expected rates are the ones SearchMaxBaud gives for each clock: 14400 over a serial
    // port, but 9600 over an adapter at 12 MHz.
    for (const Case c : {Case{22118400, 115200, 115200}, Case{12000000, 14400, 9600}}) {
        SCOPED_TRACE(c.clockHz);
        sim::TargetConfig config;
        config.clockHz = c.clockHz;
        config.protectedAtStart = true;
        config.statusByte = 0x03;
        sim::VirtualTarget& target = Start(config);
        // A rate of 0 asks for the highest rate found; the search result is reported in maxBaud,
        // while baudRate itself is left untouched.
        job_.baudRate = 0;
        const std::vector<uint8_t> image = Pattern(3000);
        ASSERT_EQ(Update(image), ResultPass);
        EXPECT_EQ(job_.baudRate, 0) << "the request is left as it was";
        const uint32_t expected = IsAdapter() ? c.adapterRate : c.comRate;
        EXPECT_EQ(Found().maxBaud, expected);
        std::optional<sim::Event> switched = target.WaitForEvent(EventKind::BaudSwitched, 1s);
        ASSERT_TRUE(switched.has_value());
        // The rate the target switched to is only held to the 2% band the rate search allows.
        EXPECT_NEAR(switched->rate, double(expected), double(expected) * 0.02);
        // The highest rate comes from the first handshake's clock measurement, so no second
        // handshake is needed to find it.
        EXPECT_EQ(target.SessionCount(), 1u) << "one handshake";
        const std::vector<uint8_t> flash = target.Flash();
        EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
        TearDown();
    }
}

INSTANTIATE_TEST_SUITE_P(Flows, Identity, kAllLinkKinds, KindName);

}  // namespace
}  // namespace flows
