// The link over a serial port that the caller opened and will close.
#include "lib/link.h"
#include "lib/step_codes.h"

namespace kelpie {
namespace {

platform::SerialHandle Fd() { return linkState.comHandle; }

uint16_t ComOpen(uint32_t readTimeout, uint32_t rate) {
    // The kernel sizes the port's queues itself; there is nothing to set up for them.
    // As on any serial port, the configuring calls' results are not examined:
    // a port that refused a setting shows up as failed reads and writes.
    platform::SerialGetState(Fd(), linkState.comDcb);
    linkState.comDcb.baudRate = rate;
    linkState.comDcb.binary = true;
    linkState.comDcb.byteSize = 8;
    linkState.comDcb.parity = platform::SerialParity::None;
    linkState.comDcb.stopBits = platform::SerialStopBits::One;
    platform::SerialSetState(Fd(), linkState.comDcb);
    linkState.comTimeouts = {};
    linkState.comTimeouts.readTotalMultiplierMs = readTimeout;
    linkState.comTimeouts.writeTotalConstantMs = 5000;
    platform::SerialPurge(Fd());
    return StepDone;
}

uint16_t ComSetBaud(uint32_t rate) {
    platform::SerialGetState(Fd(), linkState.comDcb);
    linkState.comDcb.baudRate = rate;
    platform::SerialSetState(Fd(), linkState.comDcb);
    platform::SerialPurge(Fd());
    return StepDone;
}

// A failed transfer may be a port that went away rather than a slow target.
void NoteIfGone() {
    if (platform::SerialLineGone(Fd())) NoteLinkGone();
}

bool ComWrite(const uint8_t* data, uint32_t count, uint32_t* written) {
    const bool ok = platform::SerialWrite(Fd(), data, count, linkState.comTimeouts, written);
    if (!ok) NoteIfGone();
    return ok;
}

void ComRead(uint8_t* data, uint32_t count, uint32_t* got) {
    if (!platform::SerialRead(Fd(), data, count, linkState.comTimeouts, got)) NoteIfGone();
}

void ComPurge() { platform::SerialPurge(Fd()); }

void ComPause(uint32_t ms) { platform::SerialWaitReadable(Fd(), ms); }

uint16_t ComClose() {
    // The port belongs to the caller: leave it open. What was written last
    // (the finish bytes) must reach the target, so output is drained rather
    // than dropped; only unread input is discarded.
    platform::SerialDrain(Fd());
    platform::SerialPurgeInput(Fd());
    return StepDone;
}

}  // namespace

const LinkOps kComLinkOps = {ComOpen, ComSetBaud, ComWrite, ComRead, ComPurge, ComPause, ComClose};

}  // namespace kelpie
