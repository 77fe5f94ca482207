#include "lib/link.h"

#include <atomic>

#include "kelpie_api.h"
#include "lib/step_codes.h"

namespace kelpie {

LinkState linkState;

namespace {
std::atomic<bool> linkGone{false};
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
    return Ops().open(readTimeout, rate);
}

uint16_t LinkSetBaud(uint32_t rate) { return Ops().setBaud(rate); }

uint16_t LinkWrite(const uint8_t* data, uint32_t count) {
    uint32_t written = 0;
    const bool ok = Ops().write(data, count, &written);
    // Only a call that failed and left bytes unsent counts as a failed write.
    return !ok && written != count ? StepWriteFailed : StepDone;
}

uint16_t LinkRead(uint8_t* data, uint32_t count) {
    uint32_t got = 0;
    Ops().read(data, count, &got);
    return got != count ? StepReadFailed : StepDone;
}

uint16_t LinkPurge() {
    Ops().purge();
    return StepDone;
}

uint16_t LinkClose() { return Ops().close(); }

void LinkPause(uint32_t ms) { Ops().pause(ms); }

bool LinkGone() { return linkGone.load(); }

void NoteLinkGone() { linkGone.store(true); }

void ForgetLinkGone() { linkGone.store(false); }

}  // namespace kelpie
