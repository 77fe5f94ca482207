// libHopwire.so: the VB40 adapter, a USB serial bridge.
#include "adapters/hopwire.h"

#include <iterator>

#include "adapters/bridge_port.h"

namespace {

// The rate table is indexed by mode[1]; for example, index 3 gives 38400 and index 7 gives 115200.
constexpr uint32_t kRates[] = {4800, 9600, 19200, 38400, 51200, 57600, 102400, 115200};
constexpr const char* kOverride = adapters::kHopwireVariable;

}  // namespace

extern "C" {

int32_t VB40_ConnectBridge(BridgeDevice* device, int32_t flags) {
    // Any flags value other than 1 is refused before a port is looked up or opened.
    if (flags != 1) return adapters::BridgeBadArgument;
    return adapters::BridgeConnect(device, kOverride);
}

int32_t VB40_SetMode(BridgeDevice* device, const uint8_t* mode, int32_t length) {
    // mode[1] is bounded by the table size, so index 8 or above is refused. For example, {0x01, 7,
    // 0, 1} gives 115200 baud, no parity and one stop bit.
    if (!mode || length != 4 || mode[0] != 0x01 || mode[1] >= std::size(kRates) || mode[2] > 2 ||
        (mode[3] != 1 && mode[3] != 2))
        return adapters::BridgeBadArgument;
    // Parity and stop bits pass through unchanged because they use BridgeSetLine's own encoding.
    return adapters::BridgeSetLine(device, kRates[mode[1]], mode[2], mode[3]);
}

int32_t VB40_ClearBridgeBuffer(BridgeDevice* device) { return adapters::BridgeClear(device); }

int32_t VB40_DisconnectBridge(BridgeDevice* device) { return adapters::BridgeDisconnect(device); }

int32_t VB40_WriteData(BridgeDevice* device, const uint8_t* data, int32_t count, int32_t* sent) {
    return adapters::BridgeWrite(device, data, count, sent);
}

int32_t VB40_ReadData(BridgeDevice* device, uint8_t* data, int32_t count, int32_t* received) {
    return adapters::BridgeRead(device, data, count, received);
}

}  // extern "C"
