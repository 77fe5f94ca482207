// The link over the VB40 adapter (libHopwire.so).
#include "adapters/hopwire.h"
#include "lib/link.h"
#include "lib/step_codes.h"
#include "platform/tick.h"

namespace kelpie {
namespace {

BridgeDevice* Device(LinkState& link) { return &link.vb40Device; }

// Sets the adapter's serial side to rate; on a refusal the adapter is released.
uint16_t Vb40SetRate(LinkState& link, uint32_t rate) {
    // A rate outside kBridgeRates is refused before the adapter is touched.
    const int index = BridgeRateIndex(rate);
    if (index < 0) return StepRateNotSupported;
    // The second byte is the rate's position in kBridgeRates: 19200 gives 2.
    const uint8_t mode[4] = {0x01, uint8_t(index), 0x00, 0x01};
    if (VB40_SetMode(Device(link), mode, 4) == 0) {
        // The adapter's buffer is emptied after each accepted rate change, so nothing received
        // before the change is read afterwards.
        VB40_ClearBridgeBuffer(Device(link));
        return StepDone;
    }
    // When releasing fails too, the disconnect failure is the one reported.
    return VB40_DisconnectBridge(Device(link)) != 0 ? StepDisconnectFailed : StepConfigureFailed;
}

uint16_t Vb40Open(LinkState& link, uint32_t readTimeout, uint32_t rate) {
    BridgeDevice& d = link.vb40Device;
    d.vendorId = BridgeVendorId;
    d.productId = Vb40ProductId;
    d.readTimeout = readTimeout;
    d.writeTimeout = 5000;
    // The record above is filled before ConnectBridge is given it; the rate follows only once
    // connected.
    if (VB40_ConnectBridge(Device(link), 1) != 0) return StepConnectFailed;
    return Vb40SetRate(link, rate);
}

bool Vb40Write(LinkState& link, const uint8_t* data, uint32_t count, uint32_t* written) {
    int32_t sent = 0;
    const int32_t r = VB40_WriteData(Device(link), data, int32_t(count), &sent);
    *written = uint32_t(sent);
    // Only a vanished device marks the link gone; other errors leave later attempts possible, and
    // LinkWrite judges failure by the sent count.
    if (r == BridgeResultDeviceGone) NoteLinkGone(link);
    return r == 0;
}

void Vb40Read(LinkState& link, uint8_t* data, uint32_t count, uint32_t* got) {
    int32_t received = 0;
    if (VB40_ReadData(Device(link), data, int32_t(count), &received) == BridgeResultDeviceGone)
        NoteLinkGone(link);
    *got = uint32_t(received);
}

void Vb40Purge(LinkState& link) { VB40_ClearBridgeBuffer(Device(link)); }

// No wait for input is asked of this adapter: the pause always lasts the whole time.
void PauseFor(LinkState&, uint32_t ms) { platform::SleepMs(ms); }

uint16_t Vb40Close(LinkState& link) {
    VB40_ClearBridgeBuffer(Device(link));
    return VB40_DisconnectBridge(Device(link)) != 0 ? StepDisconnectFailed : StepDone;
}

}  // namespace

const LinkOps kVb40LinkOps = {Vb40Open, Vb40SetRate, Vb40Write, Vb40Read, Vb40Purge, PauseFor, Vb40Close};

}  // namespace kelpie
