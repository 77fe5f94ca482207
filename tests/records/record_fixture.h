// Records for the store tests: every field filled, or the optional ones left out.
#pragma once

#include <string>

#include "records/record.h"

namespace recordtest {

inline records::Record FullRecord(const std::string& id, int64_t startedMs) {
    records::Record r;
    r.id = id;
    r.startedMs = startedMs;
    r.durationMs = 3456;
    r.station = "line-2";
    r.frontEnd = "kelpie";
    r.command = "update";
    r.port = "/dev/ttyUSB0";
    r.linkKind = "COM";
    r.part = "RZ-310";
    r.checkRate = 115200;
    r.baudRate = 460800;
    r.options = {1, 0, 0, 1, 0, 0, 0, 1};
    r.modeFlags = 3;
    r.imageSha256 = std::string(64, 'a');
    r.imageSize = 28704;
    r.imageChecksum = 0x491F;
    r.files = {"app, v2.hex", "data.bin"};  // a comma in a name survives too
    r.serialNumber = 4711;
    r.resultCode = 101;
    r.resultName = "ResultPass";
    r.kelpieVersion = "1.3.0.1";
    r.libraryVersion = "1.3.0.1";
    r.deviceId = 0xC010;
    r.bootVersion = 0x0104;
    r.customerId = 5;
    return r;
}

inline records::Record BareRecord(const std::string& id, int64_t startedMs) {
    records::Record r = FullRecord(id, startedMs);
    r.command = "dump";
    r.imageSha256.clear();
    r.imageSize = 0;
    r.imageChecksum = 0;
    r.files.clear();
    r.serialNumber.reset();
    r.deviceId.reset();
    r.bootVersion.reset();
    r.customerId.reset();
    r.resultCode = 104;
    r.resultName = "ResultNoDevice";
    return r;
}

}  // namespace recordtest

namespace recordtest {

inline bool Same(const records::Record& a, const records::Record& b) {
    return a.id == b.id && a.startedMs == b.startedMs && a.durationMs == b.durationMs && a.station == b.station &&
           a.frontEnd == b.frontEnd && a.command == b.command && a.port == b.port && a.linkKind == b.linkKind &&
           a.part == b.part && a.checkRate == b.checkRate && a.baudRate == b.baudRate && a.options == b.options &&
           a.modeFlags == b.modeFlags && a.imageSha256 == b.imageSha256 && a.imageSize == b.imageSize &&
           a.imageChecksum == b.imageChecksum && a.files == b.files && a.serialNumber == b.serialNumber &&
           a.resultCode == b.resultCode && a.resultName == b.resultName && a.kelpieVersion == b.kelpieVersion &&
           a.libraryVersion == b.libraryVersion && a.deviceId == b.deviceId && a.bootVersion == b.bootVersion &&
           a.customerId == b.customerId;
}

}  // namespace recordtest
