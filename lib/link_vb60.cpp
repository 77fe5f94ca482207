// The link over the VB60 adapter (libSpanlink.so).
#include "adapters/spanlink.h"
#include "lib/link.h"
#include "lib/step_codes.h"
#include "platform/tick.h"

namespace kelpie {
namespace {

BridgeDevice* Device() { return &linkState.vb60Device; }

uint16_t ReleaseAfterRefusal() {
    return DisconnectBridge(Device()) != 0 ? StepDisconnectFailed : StepConfigureFailed;
}

void SetPins(uint32_t* fields, uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3) {
    fields[18] = p0;
    fields[19] = p1;
    fields[20] = p2;
    fields[21] = p3;
}

uint16_t Vb60Open(uint32_t readTimeout, uint32_t rate) {
    BridgeDevice& d = linkState.vb60Device;
    d.vendorId = BridgeVendorId;
    d.productId = Vb60ProductId;
    d.readTimeout = readTimeout;
    d.writeTimeout = 5000;
    if (ConnectBridge(Device(), 1, 0x10000) != 0) return StepConnectFailed;
    const int index = BridgeRateIndex(rate);
    if (index < 0) return StepRateNotSupported;

    uint32_t* s = linkState.vb60Stream.field;
    for (int i = 0; i <= 17; ++i) s[i] = 0;
    s[0] = 1;
    s[1] = uint32_t(index) + 3;
    s[4] = 1;
    s[14] = 1;
    s[15] = 1;
    s[17] = 0x100;
    linkState.vb60Io.field[0] = 1;
    linkState.vb60Io.field[1] = 0;
    linkState.vb60Io.field[3] = 0;

    if (SetStreamMode(Device(), linkState.vb60Stream) != 0) return ReleaseAfterRefusal();
    SetPins(linkState.vb60GpioData.field, 1, 0, 1, 0);
    if (SetGPIOData(Device(), linkState.vb60GpioData) != 0) return ReleaseAfterRefusal();
    SetPins(linkState.vb60GpioMode.field, 1, 1, 1, 1);
    if (SetGPIOMode(Device(), linkState.vb60GpioMode) != 0) return ReleaseAfterRefusal();
    SetPins(linkState.vb60GpioData.field, 1, 1, 1, 1);
    if (SetGPIOData(Device(), linkState.vb60GpioData) != 0) return ReleaseAfterRefusal();
    SetPins(linkState.vb60GpioMode.field, 1, 2, 1, 2);
    if (SetGPIOMode(Device(), linkState.vb60GpioMode) != 0) return ReleaseAfterRefusal();
    ClearBuffer(Device(), 2);
    return StepDone;
}

uint16_t Vb60SetBaud(uint32_t rate) {
    const int index = BridgeRateIndex(rate);
    if (index < 0) return StepRateNotSupported;
    linkState.vb60Stream.field[1] = uint32_t(index) + 3;
    if (SetStreamMode(Device(), linkState.vb60Stream) != 0) return ReleaseAfterRefusal();
    ClearBuffer(Device(), 2);
    return StepDone;
}

bool Vb60Write(const uint8_t* data, uint32_t count, uint32_t* written) {
    int32_t sent = 0;
    const int32_t r = StreamWrite(Device(), int32_t(count), data, &sent, linkState.vb60Io);
    *written = uint32_t(sent);
    if (r == BridgeResultDeviceGone) NoteLinkGone();
    return r == 0;
}

void Vb60Read(uint8_t* data, uint32_t count, uint32_t* got) {
    int32_t received = 0;
    if (StreamRead(Device(), int32_t(count), data, &received, linkState.vb60Io) == BridgeResultDeviceGone)
        NoteLinkGone();
    *got = uint32_t(received);
}

void Vb60Purge() { ClearBuffer(Device(), 2); }

uint16_t Vb60Close() {
    ClearBuffer(Device(), 2);
    return DisconnectBridge(Device()) != 0 ? StepDisconnectFailed : StepDone;
}

}  // namespace

const LinkOps kVb60LinkOps = {Vb60Open, Vb60SetBaud, Vb60Write, Vb60Read, Vb60Purge, platform::SleepMs, Vb60Close};

}  // namespace kelpie
