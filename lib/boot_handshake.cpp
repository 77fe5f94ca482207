/*
 * Talks to a chip's boot ROM over a link. BootHandshake opens the link at the check rate and sends
 * sync bytes until a reply framed by 0x5A and 0x69 arrives. It derives the chip clock from that
 * reply, then requests and reads the identity, filling job.identity with the device id, boot
 * version, customer id, clock divider, protect bit and highest usable baud. Command frames use the
 * same two markers as the reply. BootFinish ends the session and closes the link that
 * BootHandshake opened.
 */
#include <cmath>

#include "lib/boot_protocol.h"
#include "lib/device_identity.h"
#include "lib/job_cells.h"
#include "lib/job_registry.h"
#include "lib/link.h"
#include "lib/part_catalogue.h"
#include "lib/rom_steps.h"
#include "lib/step_codes.h"

namespace kelpie {

namespace {

constexpr uint8_t kSyncRequest[6] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
constexpr uint8_t kIdentityRequest[4] = {0x80, 0x80, 0x5A, 0x69};
constexpr uint8_t kReplyStart = 0x5A;
constexpr uint8_t kReplyEnd = 0x69;

// Sends sync bytes before every single-byte read until a 0x5A .. .. 0x69 reply
// shows up or a stop is requested. 0 found, 2 write failed, 3 the port went
// away, 103 stopped.
uint16_t AwaitSyncReply(JobContext& job, uint8_t window[4]) {
    // filled counts the bytes kept in window; while it is 0, any byte other than 0x5A is dropped.
    int filled = 0;
    while (!StopRequested(job.request)) {
        // The sync bytes are written again on every pass, including passes where a byte arrived.
        if (LinkWrite(job.link, kSyncRequest, sizeof kSyncRequest) != StepDone) return StepWriteFailed;
        uint8_t byte = 0;
        const bool arrived = LinkRead(job.link, &byte, 1) == StepDone;
        // A read that fails while the link is still there just loops, sending sync again.
        if (!arrived && LinkGone(job.link)) return StepReadFailed;
        if (arrived && (filled > 0 || byte == kReplyStart)) {
            window[filled++] = byte;
            if (filled == 4) {
                if (window[3] == kReplyEnd) return StepDone;
                // Slide: drop the first byte, then everything up to the next 0x5A.
                int drop = 1;
                while (drop < 4 && window[drop] != kReplyStart) ++drop;
                // Example: the window 5A 12 5A 34 fails the end check; the slide stops at the
                // second 5A, leaving 5A 34 with filled 2.
                for (int i = drop; i < 4; ++i) window[i - drop] = window[i];
                filled = 4 - drop;
            }
        }
    }
    return StepStopped;
}

}  // namespace

// Example: command c with parameters p0 to p4 gives the frame 5A c p0 p1 p2 p3 p4 69.
void BuildCommandFrame(uint8_t command, const uint8_t parameters[5], uint8_t frame[8]) {
    frame[0] = kReplyStart;
    frame[1] = command;
    for (int i = 0; i < 5; ++i) frame[2 + i] = parameters[i];
    frame[7] = kReplyEnd;
}

uint16_t SendCommandFrame(JobContext& job, uint8_t command, const uint8_t parameters[5]) {
    uint8_t frame[8];
    BuildCommandFrame(command, parameters, frame);
    return LinkWrite(job.link, frame, 8) == StepDone ? StepDone : StepWriteFailed;
}

// Example: with m 528 and check rate 115200, 528 × 86400 × the factor gives roughly 45.7 million,
// truncated to a whole number.
uint32_t ClockFromMeasurement(uint32_t m, uint32_t checkRate) {
    // The boot ROM's measurement unit, kept at the single precision it was calibrated in.
    const double factor = double(1.0017f);
    const double clock = double(m) * factor * 3.0 * double(checkRate) * 0.25;
    return uint32_t(uint64_t(std::trunc(clock)));
}

uint32_t SearchMaxBaud(uint32_t clockHz, uint32_t clockMode, int32_t linkKind) {
    // Walks its list from the last element down and returns the first rate that fits.
    const uint32_t* rates = linkKind == LinkCom ? kComRates : kBridgeRates;
    const int count = linkKind == LinkCom ? int(std::size(kComRates)) : int(std::size(kBridgeRates));
    for (int i = count - 1; i >= 0; --i) {
        const double r = rates[i];
        double ratio;
        switch (clockMode & 0x0F) {
            case 0: ratio = double(clockHz) / 32.0 / r; break;
            case 1: ratio = double(clockHz) * 2.0 / 32.0 / r; break;
            default: ratio = double(clockHz) * 2.0 / 12.0 / 32.0 / r; break;
        }
        // The ratio is narrowed to float before rounding half up. Example: 22118400 Hz in mode 0
        // at 115200 gives exactly 6.0, so n is 6, the error is 0, and the rate is chosen.
        const float q = float(ratio);
        const uint32_t n = uint32_t(double(q) + 0.5);
        // A ratio below 0.5 rounds to 0; skipping that rate avoids dividing by zero.
        if (n == 0) continue;
        const double error = std::fabs(double(n) - double(q)) / double(n);
        if (error <= double(kRateTolerance)) return rates[i];
    }
    return 0;  // no rate of the list fits: nothing may be programmed
}

uint16_t BootHandshake(JobContext& job) {
    DeviceIdentity& found = job.identity;
    // No rate at all: the measured clock would be nonsense, or the sync would
    // never be heard.
    if (job.request->checkRate <= 0) return StepLinkOpenFailed;
    const uint32_t checkRate = uint32_t(job.request->checkRate);
    if (LinkOpen(job.link, 50, checkRate) != StepDone) return StepLinkOpenFailed;

    uint8_t window[4] = {};
    const uint16_t sync = AwaitSyncReply(job, window);
    // Write and read failures pass through unchanged. Any other result, or a stop requested after
    // the reply arrived, ends as StepStopped.
    if (sync == StepWriteFailed || sync == StepReadFailed) return sync;
    if (sync != StepDone || StopRequested(job.request)) return StepStopped;

    // The measurement is low byte first: window[1] 0x10 and window[2] 0x02 give 528.
    found.clockHz = ClockFromMeasurement(uint32_t(window[2]) * 256u + window[1], checkRate);

    LinkPurge(job.link);
    if (LinkWrite(job.link, kIdentityRequest, sizeof kIdentityRequest) != StepDone) return StepWriteFailed;

    uint8_t reply[5] = {};
    int got = 0;
    // A failed read with the link still there is retried without limit until five bytes arrive or
    // a stop is requested.
    while (got < 5 && !StopRequested(job.request)) {
        if (LinkRead(job.link, &reply[got], 1) == StepDone)
            ++got;
        else if (LinkGone(job.link))
            return StepReadFailed;
    }
    if (StopRequested(job.request)) return StepStopped;

    // The boot version is high byte first, while the device id below is low byte first.
    found.bootVersion = uint16_t(reply[2] << 8 | reply[3]);
    if (found.bootVersion >= 0x0100) {
        uint8_t customer = 0;
        // The customer byte is read once and not retried, and only for boot version 0x0100 or
        // later.
        if (LinkRead(job.link, &customer, 1) != StepDone) return StepReadFailed;
        found.customerId = customer;
    }
    const PartRecord* row = CatalogueRow(job.request->partIndex);
    // With no catalogue row for the part, clock mode 0 is used.
    found.maxBaud = SearchMaxBaud(found.clockHz, row ? row->clockMode : 0, job.link.kind);
    found.deviceId = uint16_t(reply[1] << 8 | reply[0]);
    const uint8_t status = reply[4];
    found.clockDivider = (status & 0x01) ? 1 : 2;
    // Below 0x0104 the protect bit is not read and is left as it was, and the handshake returns
    // StepDone.
    if (found.bootVersion >= 0x0104) found.protectBit = (status >> 1) & 1;
    // The identity is recorded before the return code is chosen, so both successful outcomes
    // record it.
    NoteHandshakeIdentity(job);
    if (found.bootVersion < 0x0104) return StepDone;
    return found.protectBit == 0 ? StepUnlocked : StepDone;
}

// Writes two 0xFF bytes and then closes the link; a failed close gives StepCloseFailed.
uint16_t BootFinish(JobContext& job) {
    static constexpr uint8_t kFinish[2] = {0xFF, 0xFF};
    if (LinkWrite(job.link, kFinish, 2) != StepDone) return StepWriteFailed;
    return LinkClose(job.link) != StepDone ? StepCloseFailed : StepDone;
}

}  // namespace kelpie
