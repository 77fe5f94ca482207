// libSpanlink.so: the VB60 adapter, a USB serial bridge with GPIO pins.
#include "adapters/spanlink.h"

#include <iterator>
#include <mutex>

#include "adapters/bridge_port.h"

namespace {

// Rate code f[1] indexes this table: code 0 gives 600 and code 10 gives 115200.
constexpr uint32_t kRates[] = {600, 1200, 2400, 4800, 9600, 19200, 38400, 51200, 57600, 102400, 115200};
constexpr const char* kOverride = adapters::kSpanlinkVariable;
// Pin n lives at field kFirstPin + n, so pins 0 to 3 are fields 18 to 21.
constexpr int kFirstPin = 18;

// The last GPIO settings, so a data write and a mode write combine.
std::mutex gpioMutex;
// There is one pair of blocks for the whole library, not one per device block. Each setter
// replaces its own block and then drives the lines from both blocks.
SpanlinkGpio lastMode{};
SpanlinkGpio lastData{};

int32_t DrivePins(BridgeDevice* device) {
    // Pin 0 drives DTR, pin 2 drives RTS, when they are outputs.
    bool dtr, rts;
    {
        std::lock_guard lock(gpioMutex);
        // A line is asserted only when its pin is an output (mode 1) and its data is 1. After a
        // connect, both blocks are zero, so DTR and RTS stay low until both are set.
        dtr = lastMode.field[kFirstPin + 0] == 1 && lastData.field[kFirstPin + 0] == 1;
        rts = lastMode.field[kFirstPin + 2] == 1 && lastData.field[kFirstPin + 2] == 1;
    }
    return adapters::BridgeSetModemLines(device, dtr, rts);
}

bool ValidPins(const SpanlinkGpio& block, uint32_t limit) {
    // Only fields 18 to 21 are checked, so the other fields may hold anything. Data uses limit 1
    // and mode uses limit 2.
    for (int pin = 0; pin < 4; ++pin)
        if (block.field[kFirstPin + pin] > limit) return false;
    return true;
}

}  // namespace

extern "C" {

int32_t ConnectBridge(BridgeDevice* device, int32_t flags, int32_t bufferSize) {
    // bufferSize is only checked to be positive and is not used afterwards.
    if (flags != 1 || bufferSize <= 0) return adapters::BridgeBadArgument;
    const int32_t r = adapters::BridgeConnect(device, kOverride);
    // The GPIO blocks reset only after a successful connect, so a failed one keeps the previous
    // settings.
    if (r == adapters::BridgeOk) {
        std::lock_guard lock(gpioMutex);
        lastMode = {};
        lastData = {};
    }
    return r;
}

int32_t SetStreamMode(BridgeDevice* device, SpanlinkStream stream) {
    const uint32_t* f = stream.field;
    if (f[0] != 1 || f[1] >= std::size(kRates) || f[2] > 2 || f[3] > 1 || f[4] != 1)
        return adapters::BridgeBadArgument;
    // Stop bits code 0 or 1 becomes 1 or 2. For example, {1, 10, 2, 1, 1} gives 115200 baud, even
    // parity and two stop bits.
    return adapters::BridgeSetLine(device, kRates[f[1]], f[2], f[3] + 1);
}

int32_t SetGPIOData(BridgeDevice* device, SpanlinkGpio data) {
    if (!ValidPins(data, 1)) return adapters::BridgeBadArgument;
    {
        std::lock_guard lock(gpioMutex);
        // The block is stored before the lines are driven, so it is kept even when driving fails.
        lastData = data;
    }
    return DrivePins(device);
}

int32_t SetGPIOMode(BridgeDevice* device, SpanlinkGpio mode) {
    if (!ValidPins(mode, 2)) return adapters::BridgeBadArgument;
    {
        std::lock_guard lock(gpioMutex);
        lastMode = mode;
    }
    return DrivePins(device);
}

int32_t ClearBuffer(BridgeDevice* device, int32_t which) {
    // which is only range-checked, so 0, 1 and 2 all drop the same unread input.
    if (which < 0 || which > 2) return adapters::BridgeBadArgument;
    return adapters::BridgeClear(device);
}

int32_t DisconnectBridge(BridgeDevice* device) { return adapters::BridgeDisconnect(device); }

int32_t StreamWrite(BridgeDevice* device, int32_t count, const uint8_t* data, int32_t* sent, SpanlinkIo io) {
    if (io.field[0] != 1) {
        // sent is zeroed here because BridgeWrite, which would zero it, is not reached.
        if (sent) *sent = 0;
        return adapters::BridgeBadArgument;
    }
    return adapters::BridgeWrite(device, data, count, sent);
}

int32_t StreamRead(BridgeDevice* device, int32_t count, uint8_t* data, int32_t* received, SpanlinkIo io) {
    if (io.field[0] != 1) {
        if (received) *received = 0;
        return adapters::BridgeBadArgument;
    }
    return adapters::BridgeRead(device, data, count, received);
}

}  // extern "C"
