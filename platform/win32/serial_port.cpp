// Serial ports on the Win32 COM port functions. A port is a HANDLE opened
// without overlapping; each read and write sets the timeouts it needs.
#include "platform/serial_port.h"

#include <windows.h>

#include "platform/tick.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

HANDLE H(SerialHandle port) { return reinterpret_cast<HANDLE>(port); }

// "COM5" becomes "\\.\COM5", which also reaches COM10 and above; "COM5:",
// as the old device name is often written, is the same port.
std::wstring DevicePath(const std::string& path) {
    if (path.rfind("\\\\", 0) == 0) return Widen(path);
    const std::string name = path.size() > 1 && path.back() == ':' ? path.substr(0, path.size() - 1) : path;
    return L"\\\\.\\" + Widen(name);
}

bool SetTimeouts(HANDLE h, DWORD interval, DWORD constant, DWORD writeMultiplier = 0, DWORD writeConstant = 0) {
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = interval;
    t.ReadTotalTimeoutMultiplier = 0;
    t.ReadTotalTimeoutConstant = constant;
    t.WriteTotalTimeoutMultiplier = writeMultiplier;
    t.WriteTotalTimeoutConstant = writeConstant;
    return SetCommTimeouts(h, &t) != 0;
}

// Returns at once with what has arrived.
bool ReadWaiting(HANDLE h, uint8_t* data, uint32_t count, DWORD* got) {
    return SetTimeouts(h, MAXDWORD, 0) && ReadFile(h, data, count, got, nullptr);
}

// Reads until count bytes arrived or the deadline passed; with idleMs, the
// deadline moves to idleMs after each arrival. What has arrived is taken at
// once; then one byte is waited for, at most until the deadline, so that the
// system wakes the read when it comes instead of being asked again and again.
bool ReadWithin(HANDLE h, uint8_t* data, uint32_t count, Deadline deadline, uint32_t idleMs, uint32_t* got) {
    *got = 0;
    while (*got < count) {
        DWORD n = 0;
        if (!ReadWaiting(h, data + *got, count - *got, &n)) return false;
        if (n > 0) {
            *got += n;
            if (idleMs) deadline = Deadline::In(idleMs);
            continue;
        }
        if (deadline.Expired()) return true;
        const int left = deadline.RemainingMs();
        // All zero: wait without limit. A constant of MAXDWORD would mean "return at once".
        const DWORD wait = left < 0 ? 0 : DWORD(left < 1 ? 1 : left);
        if (!SetTimeouts(h, 0, wait) || !ReadFile(h, data + *got, 1, &n, nullptr)) return false;
        if (n == 0) return true;  // the deadline passed
        *got += n;
        if (idleMs) deadline = Deadline::In(idleMs);
    }
    return true;
}

// The errors of a port that is no longer there (unplugged, driver gone; a
// device whose other end hung up answers "not ready", and a USB bridge's
// driver often says "general failure").
bool GoneError(DWORD error) {
    return error == ERROR_BAD_COMMAND || error == ERROR_DEVICE_NOT_CONNECTED || error == ERROR_INVALID_HANDLE ||
           error == ERROR_FILE_NOT_FOUND || error == ERROR_DEVICE_REMOVED || error == ERROR_ACCESS_DENIED ||
           error == ERROR_NOT_READY || error == ERROR_GEN_FAILURE;
}

SerialLinesResult LinesFailure() {
    const DWORD error = GetLastError();
    // The device has no modem lines (a virtual port, a pseudo-terminal under Wine).
    if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER)
        return SerialLinesResult::NoModemLines;
    return SerialLinesResult::Failed;
}

}  // namespace

SerialOpenResult SerialOpen(const std::string& path) {
    SerialOpenResult result;
    // No sharing: a COM port has one user at a time.
    const HANDLE h = CreateFileW(DevicePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        result.systemError = int(GetLastError());
        switch (result.systemError) {
            case ERROR_FILE_NOT_FOUND:
            case ERROR_PATH_NOT_FOUND:
            case ERROR_BAD_NETPATH:
            case ERROR_INVALID_NAME: result.error = SerialOpenError::NotFound; break;
            // Windows refuses a port that another program holds with "access denied".
            case ERROR_ACCESS_DENIED:
            case ERROR_SHARING_VIOLATION: result.error = SerialOpenError::Busy; break;
            default: result.error = SerialOpenError::Failed; break;
        }
        return result;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (GetFileType(h) != FILE_TYPE_CHAR || !GetCommState(h, &dcb)) {
        result.systemError = int(GetLastError());
        result.error = SerialOpenError::NotASerialPort;
        CloseHandle(h);
        return result;
    }
    result.fd = reinterpret_cast<SerialHandle>(h);
    SerialState state;
    if (SerialGetState(result.fd, state)) {
        state.binary = true;
        SerialSetState(result.fd, state);
    }
    return result;
}

void SerialClose(SerialHandle port) {
    if (port == kNoSerialHandle) return;
    CloseHandle(H(port));
}

uint32_t SerialGetRate(SerialHandle port) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    return GetCommState(H(port), &dcb) ? uint32_t(dcb.BaudRate) : 0;
}

bool SerialGetState(SerialHandle port, SerialState& state) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(H(port), &dcb)) return false;
    state.baudRate = dcb.BaudRate;
    state.byteSize = dcb.ByteSize;
    state.parity = dcb.Parity == ODDPARITY ? SerialParity::Odd : dcb.Parity == EVENPARITY ? SerialParity::Even
                                                                                          : SerialParity::None;
    state.stopBits = dcb.StopBits == TWOSTOPBITS ? SerialStopBits::Two : SerialStopBits::One;
    // Windows moves bytes unchanged always; only software flow control interprets any.
    state.binary = !dcb.fOutX && !dcb.fInX && !dcb.fErrorChar && !dcb.fNull;
    state.rtsCtsFlow = dcb.fOutxCtsFlow != 0;
    state.xonXoffFlow = dcb.fOutX || dcb.fInX;
    return true;
}

bool SerialSetState(SerialHandle port, const SerialState& state) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(H(port), &dcb)) return false;
    dcb.BaudRate = state.baudRate;
    dcb.ByteSize = state.byteSize;
    dcb.Parity = state.parity == SerialParity::Odd ? ODDPARITY : state.parity == SerialParity::Even ? EVENPARITY : NOPARITY;
    dcb.fParity = state.parity != SerialParity::None;
    dcb.StopBits = state.stopBits == SerialStopBits::Two ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fOutxCtsFlow = state.rtsCtsFlow;
    if (state.rtsCtsFlow) dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    else if (dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) dcb.fRtsControl = RTS_CONTROL_ENABLE;
    if (state.binary) {
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fErrorChar = FALSE;
        dcb.fNull = FALSE;
        dcb.fAbortOnError = FALSE;
    }
    // Software flow control would swallow 0x11 and 0x13 from binary data.
    const bool xonXoff = state.xonXoffFlow && !state.binary;
    dcb.fOutX = xonXoff;
    dcb.fInX = xonXoff;
    return SetCommState(H(port), &dcb) != 0;
}

bool SerialRead(SerialHandle port, uint8_t* data, uint32_t count, const SerialTimeouts& timeouts, uint32_t* got) {
    const uint64_t budget = uint64_t(count) * timeouts.readTotalMultiplierMs + timeouts.readTotalConstantMs;
    return ReadWithin(H(port), data, count, budget == 0 ? Deadline::Never() : Deadline::In(budget), 0, got);
}

bool SerialReadIdle(SerialHandle port, uint8_t* data, uint32_t count, uint32_t idleMs, uint32_t* got) {
    return ReadWithin(H(port), data, count, Deadline::In(idleMs), idleMs, got);
}

bool SerialWrite(SerialHandle port, const uint8_t* data, uint32_t count, const SerialTimeouts& timeouts,
                 uint32_t* written) {
    *written = 0;
    const HANDLE h = H(port);
    if (!SetTimeouts(h, MAXDWORD, 0, timeouts.writeTotalMultiplierMs, timeouts.writeTotalConstantMs)) return false;
    DWORD n = 0;
    const bool ok = WriteFile(h, data, count, &n, nullptr) != 0;
    *written = n;
    return ok && n == count;
}

// The system has no wait for "readable" without reading; the driver's queue
// count is looked at until something is there or the time is up.
bool SerialWaitReadable(SerialHandle port, uint32_t ms) {
    const Deadline deadline = Deadline::In(ms);
    for (;;) {
        DWORD errors = 0;
        COMSTAT status{};
        if (!ClearCommError(H(port), &errors, &status)) return false;
        if (status.cbInQue > 0) return true;
        if (deadline.Expired()) return false;
        Sleep(1);
    }
}

bool SerialLineGone(SerialHandle port) {
    DWORD errors = 0;
    COMSTAT status{};
    if (ClearCommError(H(port), &errors, &status)) return false;
    return GoneError(GetLastError());
}

// A COM port opens once: its one handle is who it is.
bool SerialIsDevice(SerialHandle port) {
    if (port == kNoSerialHandle || port == 0 || GetFileType(H(port)) != FILE_TYPE_CHAR) return false;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    return GetCommState(H(port), &dcb) != 0;  // a console or NUL is a character file too
}

uint64_t SerialDeviceKey(SerialHandle port) {
    return port == kNoSerialHandle || port == 0 ? 0 : uint64_t(port);
}

uint64_t SerialPathKey(const std::string&) { return 0; }

bool SerialPurge(SerialHandle port) {
    return PurgeComm(H(port), PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR) != 0;
}

bool SerialPurgeInput(SerialHandle port) { return PurgeComm(H(port), PURGE_RXABORT | PURGE_RXCLEAR) != 0; }

bool SerialDrain(SerialHandle port) { return FlushFileBuffers(H(port)) != 0; }

SerialLinesResult SerialSetModemLines(SerialHandle port, bool dtr, bool rts) {
    if (!EscapeCommFunction(H(port), dtr ? SETDTR : CLRDTR)) return LinesFailure();
    if (!EscapeCommFunction(H(port), rts ? SETRTS : CLRRTS)) return LinesFailure();
    return SerialLinesResult::Done;
}

SerialLinesResult SerialGetModemLines(SerialHandle port, bool* dsr, bool* cts) {
    DWORD status = 0;
    if (!GetCommModemStatus(H(port), &status)) return LinesFailure();
    *dsr = (status & MS_DSR_ON) != 0;
    *cts = (status & MS_CTS_ON) != 0;
    return SerialLinesResult::Done;
}

}  // namespace platform
