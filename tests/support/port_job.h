// A job on a serial port opened the plain way, as a program calling the C
// interface sets one up: the port, the cells, the image.
#pragma once

#include <string>
#include <vector>

#include "kelpie_api.h"
#include "platform/serial_port.h"

namespace testsupport {

class PortJob {
public:
    PortJob(const std::string& port, int32_t partIndex, std::vector<uint8_t>& image, int32_t checkRate = 9600,
            int32_t baudRate = 115200)
        : fd_(platform::SerialOpen(port).fd) {
        job.linkKind = LinkCom;
        job.comHandle = fd_;
        job.checkRate = checkRate;
        job.baudRate = baudRate;
        job.partIndex = partIndex;
        job.buffer = image.empty() ? nullptr : image.data();
        job.bufferSize = int32_t(image.size());
        job.progress = &progress;
        job.stopFlag = &stop;
    }
    ~PortJob() { platform::SerialClose(fd_); }
    PortJob(const PortJob&) = delete;
    PortJob& operator=(const PortJob&) = delete;

    JobRequest job{};
    int16_t progress = -1;
    int32_t stop = 0;

private:
    platform::SerialHandle fd_;
};

}  // namespace testsupport
