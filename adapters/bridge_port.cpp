#include "adapters/bridge_port.h"

#include <map>
#include <mutex>

#include "platform/serial_port.h"

namespace adapters {
namespace {

struct Connection {
    platform::SerialHandle fd = platform::kNoSerialHandle;
};

std::mutex tableMutex;
std::map<uint64_t, Connection> table;

uint64_t KeyOf(const BridgeDevice* d) { return (uint64_t(d->vendorId) << 32) | d->productId; }

platform::SerialHandle FdOf(const BridgeDevice* d) {
    std::lock_guard lock(tableMutex);
    const auto it = table.find(KeyOf(d));
    return it == table.end() ? platform::kNoSerialHandle : it->second.fd;
}

}  // namespace

int32_t BridgeConnect(const BridgeDevice* device, const char* overrideVariable) {
    if (!device) return BridgeBadArgument;
    BridgeDisconnect(device);  // a new connect starts afresh
    const auto path = FindBridgeTty(device->vendorId, device->productId, overrideVariable);
    if (!path) return BridgeNotFound;
    const platform::SerialOpenResult opened = platform::SerialOpen(*path);
    if (opened.fd < 0)
        return opened.error == platform::SerialOpenError::NotFound ? BridgeNotFound : BridgeOpenFailed;
    platform::SerialState state;
    platform::SerialGetState(opened.fd, state);
    state.byteSize = 8;
    state.parity = platform::SerialParity::None;
    state.stopBits = platform::SerialStopBits::One;
    state.binary = true;
    state.rtsCtsFlow = false;
    state.xonXoffFlow = false;
    if (!platform::SerialSetState(opened.fd, state)) {
        platform::SerialClose(opened.fd);
        return BridgeIoError;
    }
    platform::SerialPurge(opened.fd);
    std::lock_guard lock(tableMutex);
    table[KeyOf(device)].fd = opened.fd;
    return BridgeOk;
}

int32_t BridgeDisconnect(const BridgeDevice* device) {
    if (!device) return BridgeBadArgument;
    platform::SerialHandle fd;
    {
        std::lock_guard lock(tableMutex);
        const auto it = table.find(KeyOf(device));
        if (it == table.end()) return BridgeOk;  // nothing held, nothing to release
        fd = it->second.fd;
        table.erase(it);
    }
    // A device that went away (unplugged) cannot be released cleanly; its
    // handle is closed all the same.
    const bool present = platform::SerialPurgeInput(fd);
    platform::SerialClose(fd);
    return present ? BridgeOk : BridgeIoError;
}

int32_t BridgeSetLine(const BridgeDevice* device, uint32_t rate, uint32_t parity, uint32_t stopBits) {
    if (!device || parity > 2 || (stopBits != 1 && stopBits != 2)) return BridgeBadArgument;
    const platform::SerialHandle fd = FdOf(device);
    if (fd < 0) return BridgeNotFound;
    platform::SerialState state;
    if (!platform::SerialGetState(fd, state)) return BridgeIoError;
    state.baudRate = rate;
    state.byteSize = 8;
    state.parity = platform::SerialParity(parity);
    state.stopBits = stopBits == 2 ? platform::SerialStopBits::Two : platform::SerialStopBits::One;
    state.binary = true;
    // A device that keeps its old rate without complaint would garble every byte.
    if (!platform::SerialSetState(fd, state) || platform::SerialGetRate(fd) != rate) return BridgeIoError;
    return BridgeOk;
}

int32_t BridgeClear(const BridgeDevice* device) {
    if (!device) return BridgeBadArgument;
    const platform::SerialHandle fd = FdOf(device);
    if (fd < 0) return BridgeNotFound;
    // Writes leave nothing pending, so only what came in and was not read is dropped.
    return platform::SerialPurgeInput(fd) ? BridgeOk : BridgeIoError;
}

int32_t BridgeWrite(const BridgeDevice* device, const uint8_t* data, int32_t count, int32_t* sent) {
    if (sent) *sent = 0;
    if (!device || !sent || count < 0 || (count > 0 && !data)) return BridgeBadArgument;
    const platform::SerialHandle fd = FdOf(device);
    if (fd < 0) return BridgeNotFound;
    platform::SerialTimeouts timeouts;
    timeouts.writeTotalConstantMs = device->writeTimeout ? device->writeTimeout : 5000;
    uint32_t written = 0;
    // A write returns once its bytes have left, so nothing of it is pending
    // when the caller clears the buffers next.
    const bool ok = platform::SerialWrite(fd, data, uint32_t(count), timeouts, &written) && platform::SerialDrain(fd);
    *sent = int32_t(written);
    if (ok) return BridgeOk;
    return platform::SerialLineGone(fd) ? BridgeDeviceGone : BridgeIoError;
}

int32_t BridgeRead(const BridgeDevice* device, uint8_t* data, int32_t count, int32_t* received) {
    if (received) *received = 0;
    if (!device || !received || count < 0 || (count > 0 && !data)) return BridgeBadArgument;
    const platform::SerialHandle fd = FdOf(device);
    if (fd < 0) return BridgeNotFound;
    uint32_t got = 0;
    // A bridge returns what has arrived once the line stays quiet for the read timeout.
    const bool ok = platform::SerialReadIdle(fd, data, uint32_t(count), device->readTimeout, &got);
    *received = int32_t(got);
    // A read fails only when the device failed or went away.
    if (ok) return BridgeOk;
    return platform::SerialLineGone(fd) ? BridgeDeviceGone : BridgeIoError;
}

int32_t BridgeSetModemLines(const BridgeDevice* device, bool dtr, bool rts) {
    if (!device) return BridgeBadArgument;
    const platform::SerialHandle fd = FdOf(device);
    if (fd < 0) return BridgeNotFound;
    return platform::SerialSetModemLines(fd, dtr, rts) == platform::SerialLinesResult::Failed ? BridgeIoError
                                                                                            : BridgeOk;
}

}  // namespace adapters
