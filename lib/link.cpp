/*
 * Routes each link operation to its kind's LinkOps table and keeps the timing other threads read:
 * busyUntilMs is when a byte last moved, or when a running write should be out at the stored rate,
 * and LinkQuietMs counts silence from it. LinkOpen clears gone and starts the clock; LinkClose
 * sets it back to 0.
 */
#include "lib/link.h"

#include <algorithm>

#include "kelpie_api.h"
#include "lib/step_codes.h"
#include "platform/tick.h"

namespace kelpie {
namespace {

// Only moves the mark forward and never off 0, so a closed link stays at 0 and a shorter estimate
// cannot undo a longer one.
void BusyAtLeastUntil(LinkState& link, uint64_t at) {
    uint64_t was = link.busyUntilMs.load();
    while (was != 0 && was < at && !link.busyUntilMs.compare_exchange_weak(was, at)) {
    }
}

const LinkOps& Ops(const LinkState& link) {
    switch (link.kind) {
        case LinkVB40: return kVb40LinkOps;
        case LinkVB60: return kVb60LinkOps;
        default: return kComLinkOps;
    }
}

}  // namespace

// 115200 gives 7; 14400, a COM rate only, gives -1.
int BridgeRateIndex(uint32_t rate) {
    for (int i = 0; i < 8; ++i)
        if (kBridgeRates[i] == rate) return i;
    return -1;
}

uint16_t LinkOpen(LinkState& link, uint32_t readTimeout, uint32_t rate) {
    ForgetLinkGone(link);
    const uint16_t opened = Ops(link).open(link, readTimeout, rate);
    link.rate.store(rate);
    link.busyUntilMs.store(opened == StepDone ? platform::MonotonicMs() : 0);
    return opened;
}

uint16_t LinkSetBaud(LinkState& link, uint32_t rate) {
    const uint16_t set = Ops(link).setBaud(link, rate);
    if (set == StepDone) link.rate.store(rate);
    return set;
}

uint16_t LinkWrite(LinkState& link, const uint8_t* data, uint32_t count) {
    // Example: 96 bytes at 9600 baud mark the link busy 96 * 10000 / 9600 = 100 ms ahead; a rate
    // of 0 adds nothing.
    const uint32_t rate = link.rate.load();
    // Ten bits a byte on the wire (8N1).
    BusyAtLeastUntil(link, platform::MonotonicMs() + (rate ? uint64_t(count) * 10000u / rate : 0));
    uint32_t written = 0;
    const bool ok = Ops(link).write(link, data, count, &written);
    BusyAtLeastUntil(link, platform::MonotonicMs());
    // Only a call that failed and left bytes unsent counts as a failed write.
    return !ok && written != count ? StepWriteFailed : StepDone;
}

uint16_t LinkRead(LinkState& link, uint8_t* data, uint32_t count) {
    uint32_t got = 0;
    Ops(link).read(link, data, count, &got);
    // A silent read is no activity, so the quiet time keeps growing.
    if (got) BusyAtLeastUntil(link, platform::MonotonicMs());
    return got != count ? StepReadFailed : StepDone;
}

uint16_t LinkPurge(LinkState& link) {
    Ops(link).purge(link);
    return StepDone;
}

uint16_t LinkClose(LinkState& link) {
    link.busyUntilMs.store(0);
    return Ops(link).close(link);
}

uint32_t LinkQuietMs(const LinkState& link) {
    const uint64_t until = link.busyUntilMs.load();
    const uint64_t now = platform::MonotonicMs();
    return until == 0 || now <= until ? 0 : uint32_t(std::min<uint64_t>(now - until, UINT32_MAX));
}

void LinkPause(LinkState& link, uint32_t ms) { Ops(link).pause(link, ms); }

}  // namespace kelpie
