#include "lib/link.h"

#include <algorithm>
#include <atomic>

#include "kelpie_api.h"
#include "lib/step_codes.h"
#include "platform/tick.h"

namespace kelpie {

LinkState linkState;

namespace {
std::atomic<bool> linkGone{false};
// When the link last moved a byte, or will have once a write is on the wire;
// 0 while no link is open. The rate turns a write's length into its time.
std::atomic<uint64_t> busyUntilMs{0};
std::atomic<uint32_t> linkRate{0};

void BusyAtLeastUntil(uint64_t at) {
    uint64_t was = busyUntilMs.load();
    while (was != 0 && was < at && !busyUntilMs.compare_exchange_weak(was, at)) {
    }
}
}  // namespace

int BridgeRateIndex(uint32_t rate) {
    for (int i = 0; i < 8; ++i)
        if (kBridgeRates[i] == rate) return i;
    return -1;
}

namespace {

const LinkOps& Ops() {
    switch (linkState.kind) {
        case LinkVB40: return kVb40LinkOps;
        case LinkVB60: return kVb60LinkOps;
        default: return kComLinkOps;
    }
}

}  // namespace

uint16_t LinkOpen(uint32_t readTimeout, uint32_t rate) {
    ForgetLinkGone();
    const uint16_t opened = Ops().open(readTimeout, rate);
    linkRate.store(rate);
    busyUntilMs.store(opened == StepDone ? platform::MonotonicMs() : 0);
    return opened;
}

uint16_t LinkSetBaud(uint32_t rate) {
    const uint16_t set = Ops().setBaud(rate);
    if (set == StepDone) linkRate.store(rate);
    return set;
}

uint16_t LinkWrite(const uint8_t* data, uint32_t count) {
    const uint32_t rate = linkRate.load();
    // Ten bits a byte on the wire (8N1).
    BusyAtLeastUntil(platform::MonotonicMs() + (rate ? uint64_t(count) * 10000u / rate : 0));
    uint32_t written = 0;
    const bool ok = Ops().write(data, count, &written);
    BusyAtLeastUntil(platform::MonotonicMs());
    // Only a call that failed and left bytes unsent counts as a failed write.
    return !ok && written != count ? StepWriteFailed : StepDone;
}

uint16_t LinkRead(uint8_t* data, uint32_t count) {
    uint32_t got = 0;
    Ops().read(data, count, &got);
    if (got) BusyAtLeastUntil(platform::MonotonicMs());
    return got != count ? StepReadFailed : StepDone;
}

uint16_t LinkPurge() {
    Ops().purge();
    return StepDone;
}

uint16_t LinkClose() {
    busyUntilMs.store(0);
    return Ops().close();
}

uint32_t LinkQuietMs() {
    const uint64_t until = busyUntilMs.load();
    const uint64_t now = platform::MonotonicMs();
    return until == 0 || now <= until ? 0 : uint32_t(std::min<uint64_t>(now - until, UINT32_MAX));
}

void LinkPause(uint32_t ms) { Ops().pause(ms); }

bool LinkGone() { return linkGone.load(); }

void NoteLinkGone() { linkGone.store(true); }

void ForgetLinkGone() { linkGone.store(false); }

}  // namespace kelpie
