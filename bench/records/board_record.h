// The record of one board as the benchmarks write it.
#pragma once

#include <cstdint>
#include <string>

#include "records/record.h"

namespace bench {

// A pass of an update as the front ends fill it in; each with its own id.
inline records::Record BoardRecord(int64_t n, const std::string& idPrefix = "00000000-0000-4000-8000-") {
    using namespace records;
    Record r;
    r.id = idPrefix + std::to_string(100000000000 + n);
    r.startedMs = 1765573200000 + n * 1500;
    r.durationMs = 1400;
    r.station = "line-2";
    r.frontEnd = "kelpie";
    r.command = "update";
    r.port = "/dev/ttyUSB" + std::to_string(n % 8);
    r.linkKind = "COM";
    r.part = "RZ-510";
    r.checkRate = 115200;
    r.baudRate = 115200;
    r.options = {0, 1, 0, 0, 0, 0, 0, 0};
    r.imageSha256 = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    r.imageSize = 65536;
    r.imageChecksum = 0x1234;
    r.files = {"/srv/images/app.hex"};
    r.serialNumber = uint64_t(n);
    // One board in fifty fails, in one of three ways.
    r.resultCode = n % 50 ? kPassResult : 110 + int32_t(n / 50 % 3);
    r.resultName = n % 50 ? "ResultPass" : "ResultFailed" + std::to_string(n / 50 % 3);
    r.station = "line-" + std::to_string(n % 3 + 1);
    r.kelpieVersion = "1.3.0.1";
    r.libraryVersion = "1.3.0.1";
    r.deviceId = 0x510;
    r.bootVersion = 0x0102;
    return r;
}

}  // namespace bench
