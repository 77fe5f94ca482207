// What both adapter libraries do alike: find the USB serial bridge among the
// system's tty devices, keep its open port, move bytes within the device
// block's timeouts. Each library links its own copy, so each keeps its own
// connections.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "adapters/bridge_device.h"

namespace adapters {

// Adapter call results.
enum BridgeResult : int32_t {
    BridgeOk = 0,
    BridgeNotFound = 1,      // no adapter with these identifiers, or not connected
    BridgeBadArgument = 2,
    BridgeIoError = 3,
    BridgeOpenFailed = 4,    // found, but could not be opened (busy, permission)
    BridgeDeviceGone = BridgeResultDeviceGone,  // unplugged mid-use; reads and writes fail at once
};

// The variables that point each adapter library at a device of the user's choice.
constexpr const char* kHopwireVariable = "HOPWIRE_PORT";
constexpr const char* kSpanlinkVariable = "SPANLINK_PORT";

// The tty device of the adapter: the device named by the environment variable
// when it is set, else the first /dev/tty* whose USB device has these ids.
std::optional<std::string> FindBridgeTty(uint32_t vendorId, uint32_t productId, const char* overrideVariable,
                                         const std::string& sysClassTty = "/sys/class/tty");

int32_t BridgeConnect(const BridgeDevice* device, const char* overrideVariable);
// 0 when released or when nothing was held; an error when the device had gone
// away (its handle is closed all the same).
int32_t BridgeDisconnect(const BridgeDevice* device);
// 8 data bits; parity 0 none, 1 odd, 2 even; stopBits 1 or 2. Fails when the
// device does not take the rate.
int32_t BridgeSetLine(const BridgeDevice* device, uint32_t rate, uint32_t parity, uint32_t stopBits);
int32_t BridgeClear(const BridgeDevice* device);
int32_t BridgeWrite(const BridgeDevice* device, const uint8_t* data, int32_t count, int32_t* sent);
int32_t BridgeRead(const BridgeDevice* device, uint8_t* data, int32_t count, int32_t* received);
// pin 0 -> DTR, pin 2 -> RTS; a device without modem lines accepts and ignores them.
int32_t BridgeSetModemLines(const BridgeDevice* device, bool dtr, bool rts);

}  // namespace adapters
