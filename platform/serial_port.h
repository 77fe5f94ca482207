// Serial ports: termios on POSIX (platform/posix/), the COM port functions
// on Windows (platform/win32/). The caller owns an open port and closes it.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// An open port: a file descriptor on POSIX, a HANDLE on Windows. Both fit the
// C interface's intptr_t comHandle, and both use -1 for none.
using SerialHandle = intptr_t;
inline constexpr SerialHandle kNoSerialHandle = -1;

enum class SerialOpenError : int32_t {
    None = 0,
    NotFound = 1,          // no such device
    Busy = 2,              // another process holds the port
    PermissionDenied = 3,  // the user may not open the device
    NotASerialPort = 4,    // the path is not a terminal device
    Failed = 5,            // any other failure (errno tells)
};

struct SerialOpenResult {
    SerialHandle fd = kNoSerialHandle;
    SerialOpenError error = SerialOpenError::None;
    int systemError = 0;  // errno (GetLastError() on Windows) of the failing call
};

// Opens a device for reading and writing, exclusively, without making it the
// controlling terminal. The port is switched to raw binary transfer (a serial
// port carries bytes, not terminal lines); rate, framing and hardware flow
// control stay as they were until the caller configures them.
SerialOpenResult SerialOpen(const std::string& path);
void SerialClose(SerialHandle fd);

// A sentence a person can act on, for example why permission was denied.
std::string SerialOpenErrorText(const SerialOpenResult& result, const std::string& path);

enum class SerialParity : uint8_t { None = 0, Odd = 1, Even = 2 };
enum class SerialStopBits : uint8_t { One = 0, Two = 2 };

// The port settings a caller may read, change and write back.
struct SerialState {
    uint32_t baudRate = 9600;
    uint8_t byteSize = 8;
    SerialParity parity = SerialParity::None;
    SerialStopBits stopBits = SerialStopBits::One;
    bool binary = true;         // raw bytes: no line editing, no translation, no signals
    bool rtsCtsFlow = false;    // as the port has it
    bool xonXoffFlow = false;   // as the port has it; never in binary mode
};

bool SerialGetState(SerialHandle fd, SerialState& state);
// Applies the state; any rate the driver accepts (standard rates, others
// through the kernel's arbitrary-rate interface).
bool SerialSetState(SerialHandle fd, const SerialState& state);
// The output rate the device is set to, or 0 when it cannot be read.
uint32_t SerialGetRate(SerialHandle fd);

// Read and write budgets: a read of n bytes waits at most
// n * readTotalMultiplierMs + readTotalConstantMs; a write of n bytes at most
// n * writeTotalMultiplierMs + writeTotalConstantMs. All zero means no limit.
struct SerialTimeouts {
    uint32_t readTotalMultiplierMs = 0;
    uint32_t readTotalConstantMs = 0;
    uint32_t writeTotalMultiplierMs = 0;
    uint32_t writeTotalConstantMs = 0;
};

// Reads up to count bytes within the budget; *got tells how many arrived.
// Returns false on a device error, and at once when the device went away
// (unplugged, or the other side of the line hung up): nothing more will come.
bool SerialRead(SerialHandle fd, uint8_t* data, uint32_t count, const SerialTimeouts& timeouts, uint32_t* got);
// Reads what is there or arrives within idleMs of the last byte (at most count).
bool SerialReadIdle(SerialHandle fd, uint8_t* data, uint32_t count, uint32_t idleMs, uint32_t* got);
// Writes all bytes within the budget; *written tells how many went out.
// Returns true when all were written.
bool SerialWrite(SerialHandle fd, const uint8_t* data, uint32_t count, const SerialTimeouts& timeouts, uint32_t* written);
// Waits up to ms for something to read; true when there is. Returns at once
// when the line hung up.
bool SerialWaitReadable(SerialHandle fd, uint32_t ms);
// True when the device is no longer there: unplugged, hung up, or closed.
bool SerialLineGone(SerialHandle fd);
// Whether a handle is a serial device at all (a terminal; on Windows a
// communications device), not a file, a pipe or /dev/null.
bool SerialIsDevice(SerialHandle fd);
// Who the device behind an open port is, the same for every handle and every
// name of one device (a link, another path to it); 0 when it cannot be told.
uint64_t SerialDeviceKey(SerialHandle fd);
// The same key for the device a path names, before anyone opens it; 0 when
// it cannot be told (no such device; on Windows, where a COM port opens once).
uint64_t SerialPathKey(const std::string& path);
// Drops everything waiting in both directions.
bool SerialPurge(SerialHandle fd);
// Drops what was received and not yet read.
bool SerialPurgeInput(SerialHandle fd);
// Waits until everything written has left the host.
bool SerialDrain(SerialHandle fd);

// Modem control lines, where the device has them.
enum class SerialLinesResult { Done, NoModemLines, Failed };
SerialLinesResult SerialSetModemLines(SerialHandle fd, bool dtr, bool rts);
SerialLinesResult SerialGetModemLines(SerialHandle fd, bool* dsr, bool* cts);

}  // namespace platform
