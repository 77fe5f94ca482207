// The byte transport to the target: a serial port the caller opened, or one
// of the two USB bridge adapters. The steps above never look at the kind.
#pragma once

#include <atomic>
#include <cstdint>

#include "adapters/bridge_device.h"
#include "adapters/spanlink.h"
#include "platform/serial_port.h"

namespace kelpie {

constexpr uint32_t kBridgeRates[8] = {4800, 9600, 19200, 38400, 51200, 57600, 102400, 115200};
constexpr uint32_t kComRates[9] = {1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200};

// Position of rate in kBridgeRates, or -1.
int BridgeRateIndex(uint32_t rate);

// One job's link. Each caller's request has its own, so jobs on different
// ports or adapters run at once; the settings records keep their last values
// from one call of the request to the next.
struct LinkState {
    int32_t kind = 0;  // LinkCom, LinkVB40 or LinkVB60
    intptr_t comHandle = -1;
    platform::SerialState comDcb{};
    platform::SerialTimeouts comTimeouts{};
    BridgeDevice vb40Device{};
    BridgeDevice vb60Device{};
    SpanlinkStream vb60Stream{};
    SpanlinkGpio vb60GpioMode{};
    SpanlinkGpio vb60GpioData{};
    SpanlinkIo vb60Io{};

    // Read by other threads while the job runs (KelpieLinkLost, KelpieLinkQuietMs).
    std::atomic<bool> gone{false};
    // When the link last moved a byte, or will have once a write is on the
    // wire; 0 while no link is open. The rate turns a write's length into its time.
    std::atomic<uint64_t> busyUntilMs{0};
    std::atomic<uint32_t> rate{0};
    // When a quiet COM port was last asked whether it is still there (job thread only).
    uint64_t comProbedMs = 0;

    LinkState() = default;
    LinkState(const LinkState&) = delete;
    LinkState& operator=(const LinkState&) = delete;
};

// Each returns a step code (lib/step_codes.h).
uint16_t LinkOpen(LinkState& link, uint32_t readTimeout, uint32_t rate);  // 0, 4, 5, 6, 7
uint16_t LinkSetBaud(LinkState& link, uint32_t rate);                     // 0, 5, 6, 7
uint16_t LinkWrite(LinkState& link, const uint8_t* data, uint32_t count); // 0, 2
uint16_t LinkRead(LinkState& link, uint8_t* data, uint32_t count);        // 0, 3
uint16_t LinkPurge(LinkState& link);                                      // 0
uint16_t LinkClose(LinkState& link);                                      // 0, 5
// Idles up to ms between read attempts; ends early when the target has sent
// something, where the link can tell.
void LinkPause(LinkState& link, uint32_t ms);
// How long no byte has gone either way on the open link (a write counts until
// its bytes are out at the link's rate); 0 while no link is open. Any thread.
uint32_t LinkQuietMs(const LinkState& link);
// True once a read or write found the port or adapter gone (unplugged, hung
// up) since the last LinkOpen. Loops that wait for the target end on it: no
// later attempt can succeed. Readable from any thread.
inline bool LinkGone(const LinkState& link) { return link.gone.load(); }
// The operations of each kind call this when their device went away.
inline void NoteLinkGone(LinkState& link) { link.gone.store(true); }
// A new job starts with a link that has not gone away.
inline void ForgetLinkGone(LinkState& link) { link.gone.store(false); }

// How each kind does the six operations.
struct LinkOps {
    uint16_t (*open)(LinkState& link, uint32_t readTimeout, uint32_t rate);
    uint16_t (*setBaud)(LinkState& link, uint32_t rate);
    // The call's own success, and how many bytes went out / came in. Both
    // call NoteLinkGone when the device went away.
    bool (*write)(LinkState& link, const uint8_t* data, uint32_t count, uint32_t* written);
    void (*read)(LinkState& link, uint8_t* data, uint32_t count, uint32_t* got);
    void (*purge)(LinkState& link);
    void (*pause)(LinkState& link, uint32_t ms);
    uint16_t (*close)(LinkState& link);
};

extern const LinkOps kComLinkOps;
extern const LinkOps kVb40LinkOps;
extern const LinkOps kVb60LinkOps;

}  // namespace kelpie
