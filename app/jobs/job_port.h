// The port a job runs on: one of the two bridge adapters, which the library
// finds itself, or a serial device the job opens and closes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/serial_port.h"

namespace kelpie {

// "VB60" gives LinkVB60, "VB40" LinkVB40, any other text LinkCom.
int32_t LinkKindOf(const std::u16string& portText);

// A serial port held for one job; closed when it goes.
class JobPort {
public:
    JobPort() = default;
    ~JobPort() { Close(); }
    JobPort(const JobPort&) = delete;
    JobPort& operator=(const JobPort&) = delete;

    // Opens the device the port text names. False, with the platform's reason
    // in Reason(), when it cannot be opened.
    bool Open(const std::u16string& portText);
    int Handle() const { return fd_; }
    // A sentence a person can act on (which device, why, what to do), in English.
    const std::string& Reason() const { return reason_; }
    // The same in the window's language.
    std::string Reason(int32_t language) const;
    void Close();

private:
    int fd_ = -1;
    std::string reason_;
    platform::SerialOpenResult failed_;  // the last failed opening
    std::string failedPath_;
};

}  // namespace kelpie
