// The link over the VB60 adapter (libSpanlink.so).
#include "adapters/spanlink.h"
#include "lib/link.h"
#include "lib/step_codes.h"
#include "platform/tick.h"

namespace kelpie {
namespace {

BridgeDevice* Device(LinkState& link) { return &link.vb60Device; }

// Same rule as VB40: the adapter is released after a refused setting, and a failed release is
// reported over the refusal.
uint16_t ReleaseAfterRefusal(LinkState& link) {
    return DisconnectBridge(Device(link)) != 0 ? StepDisconnectFailed : StepConfigureFailed;
}

// Both GPIO records carry their four pin values in fields 18 to 21.
void SetPins(uint32_t* fields, uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3) {
    fields[18] = p0;
    fields[19] = p1;
    fields[20] = p2;
    fields[21] = p3;
}

uint16_t Vb60Open(LinkState& link, uint32_t readTimeout, uint32_t rate) {
    BridgeDevice& d = link.vb60Device;
    d.vendorId = BridgeVendorId;
    d.productId = Vb60ProductId;
    d.readTimeout = readTimeout;
    d.writeTimeout = 5000;
    if (ConnectBridge(Device(link), 1, 0x10000) != 0) return StepConnectFailed;
    const int index = BridgeRateIndex(rate);
    if (index < 0) return StepRateNotSupported;

    uint32_t* s = link.vb60Stream.field;
    // Fields 0 to 17 are cleared first so values kept from an earlier open of the same request do
    // not carry over.
    for (int i = 0; i <= 17; ++i) s[i] = 0;
    s[0] = 1;
    // The rate's position in kBridgeRates, plus 3: 57600 is at 5, so field 1 is 8.
    s[1] = uint32_t(index) + 3;
    s[4] = 1;
    s[14] = 1;
    s[15] = 1;
    s[17] = 0x100;
    link.vb60Io.field[0] = 1;
    link.vb60Io.field[1] = 0;
    link.vb60Io.field[3] = 0;

    // Stream mode first, then GPIO data, mode, data and mode again in this order; the first
    // refusal stops the sequence and releases the adapter.
    if (SetStreamMode(Device(link), link.vb60Stream) != 0) return ReleaseAfterRefusal(link);
    SetPins(link.vb60GpioData.field, 1, 0, 1, 0);
    if (SetGPIOData(Device(link), link.vb60GpioData) != 0) return ReleaseAfterRefusal(link);
    SetPins(link.vb60GpioMode.field, 1, 1, 1, 1);
    if (SetGPIOMode(Device(link), link.vb60GpioMode) != 0) return ReleaseAfterRefusal(link);
    SetPins(link.vb60GpioData.field, 1, 1, 1, 1);
    if (SetGPIOData(Device(link), link.vb60GpioData) != 0) return ReleaseAfterRefusal(link);
    SetPins(link.vb60GpioMode.field, 1, 2, 1, 2);
    if (SetGPIOMode(Device(link), link.vb60GpioMode) != 0) return ReleaseAfterRefusal(link);
    // Buffer 2 is the one emptied on every rate change, purge and close.
    ClearBuffer(Device(link), 2);
    return StepDone;
}

uint16_t Vb60SetBaud(LinkState& link, uint32_t rate) {
    const int index = BridgeRateIndex(rate);
    if (index < 0) return StepRateNotSupported;
    // Only field 1 changes; the rest of the stream record is what Vb60Open set, and the whole
    // record is sent again.
    link.vb60Stream.field[1] = uint32_t(index) + 3;
    if (SetStreamMode(Device(link), link.vb60Stream) != 0) return ReleaseAfterRefusal(link);
    ClearBuffer(Device(link), 2);
    return StepDone;
}

bool Vb60Write(LinkState& link, const uint8_t* data, uint32_t count, uint32_t* written) {
    int32_t sent = 0;
    // Count comes before data here, unlike VB40, and the io record goes with each call.
    const int32_t r = StreamWrite(Device(link), int32_t(count), data, &sent, link.vb60Io);
    *written = uint32_t(sent);
    if (r == BridgeResultDeviceGone) NoteLinkGone(link);
    return r == 0;
}

void Vb60Read(LinkState& link, uint8_t* data, uint32_t count, uint32_t* got) {
    int32_t received = 0;
    // As with VB40, only a vanished device marks the link gone.
    if (StreamRead(Device(link), int32_t(count), data, &received, link.vb60Io) == BridgeResultDeviceGone)
        NoteLinkGone(link);
    *got = uint32_t(received);
}

void Vb60Purge(LinkState& link) { ClearBuffer(Device(link), 2); }

void PauseFor(LinkState&, uint32_t ms) { platform::SleepMs(ms); }

uint16_t Vb60Close(LinkState& link) {
    ClearBuffer(Device(link), 2);
    return DisconnectBridge(Device(link)) != 0 ? StepDisconnectFailed : StepDone;
}

}  // namespace

const LinkOps kVb60LinkOps = {Vb60Open, Vb60SetBaud, Vb60Write, Vb60Read, Vb60Purge, PauseFor, Vb60Close};

}  // namespace kelpie
