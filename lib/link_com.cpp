// The link over a serial port that the caller opened and will close.
#include "lib/link.h"
#include "lib/step_codes.h"
#include "platform/tick.h"

namespace kelpie {
namespace {

platform::SerialHandle Fd(const LinkState& link) { return link.comHandle; }

uint16_t ComOpen(LinkState& link, uint32_t readTimeout, uint32_t rate) {
    // The kernel sizes the port's queues itself; there is nothing to set up for them.
    // As on any serial port, the configuring calls' results are not examined:
    // a port that refused a setting shows up as failed reads and writes.
    platform::SerialGetState(Fd(link), link.comDcb);
    link.comDcb.baudRate = rate;
    link.comDcb.binary = true;
    link.comDcb.byteSize = 8;
    link.comDcb.parity = platform::SerialParity::None;
    link.comDcb.stopBits = platform::SerialStopBits::One;
    platform::SerialSetState(Fd(link), link.comDcb);
    link.comTimeouts = {};
    link.comTimeouts.readTotalMultiplierMs = readTimeout;
    link.comTimeouts.writeTotalConstantMs = 5000;
    platform::SerialPurge(Fd(link));
    return StepDone;
}

uint16_t ComSetBaud(LinkState& link, uint32_t rate) {
    platform::SerialGetState(Fd(link), link.comDcb);
    link.comDcb.baudRate = rate;
    platform::SerialSetState(Fd(link), link.comDcb);
    platform::SerialPurge(Fd(link));
    return StepDone;
}

// A failed transfer may be a port that went away rather than a slow target.
void NoteIfGone(LinkState& link) {
    if (platform::SerialLineGone(Fd(link))) NoteLinkGone(link);
}

bool ComWrite(LinkState& link, const uint8_t* data, uint32_t count, uint32_t* written) {
    const bool ok = platform::SerialWrite(Fd(link), data, count, link.comTimeouts, written);
    if (!ok) NoteIfGone(link);
    return ok;
}

// A port whose device vanished may read as silence rather than fail (a
// hung-up line under some drivers), and a wait for the target's answer has
// no end of its own. So while reads come back short, the port itself is
// asked about once a second whether it is still there.
constexpr uint64_t kQuietProbeMs = 1000;

void ComRead(LinkState& link, uint8_t* data, uint32_t count, uint32_t* got) {
    if (!platform::SerialRead(Fd(link), data, count, link.comTimeouts, got)) {
        NoteIfGone(link);
        return;
    }
    if (*got == count) return;
    const uint64_t now = platform::MonotonicMs();
    if (now - link.comProbedMs < kQuietProbeMs) return;
    link.comProbedMs = now;
    NoteIfGone(link);
}

void ComPurge(LinkState& link) { platform::SerialPurge(Fd(link)); }

void ComPause(LinkState& link, uint32_t ms) { platform::SerialWaitReadable(Fd(link), ms); }

uint16_t ComClose(LinkState& link) {
    // The port belongs to the caller: leave it open. What was written last
    // (the finish bytes) must reach the target, so output is drained rather
    // than dropped; only unread input is discarded.
    platform::SerialDrain(Fd(link));
    platform::SerialPurgeInput(Fd(link));
    return StepDone;
}

}  // namespace

const LinkOps kComLinkOps = {ComOpen, ComSetBaud, ComWrite, ComRead, ComPurge, ComPause, ComClose};

}  // namespace kelpie
