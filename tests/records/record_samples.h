// Records for the store tests, and a field-by-field comparison that names
// the field that differs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "records/record.h"

namespace recordtest {

// A pass of an update with every field filled in; the optional ones set.
inline records::Record FullRecord(const std::string& id, int64_t startedMs) {
    records::Record r;
    r.id = id;
    r.startedMs = startedMs;
    r.durationMs = 4321;
    r.station = "line-2";
    r.frontEnd = "kelpie";
    r.command = "update";
    r.port = "/dev/ttyUSB3";
    r.linkKind = "VB60";
    r.part = "RZ-510";
    r.checkRate = 115200;
    r.baudRate = 57600;
    r.options = {0, 1, 0, 0, 1, 0, 0, 1};
    r.modeFlags = 0x15;
    r.imageSha256 = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    r.imageSize = 20000;
    r.imageChecksum = 0xBEEF;
    r.files = {"/srv/images/main app.hex", "boot-ä.bin"};
    r.serialNumber = 4711;
    r.resultCode = records::kPassResult;
    r.resultName = "Success";
    r.kelpieVersion = "1.3.0.1";
    r.libraryVersion = "1.3.0.1";
    r.deviceId = 0xFFFFFFFFu;
    r.bootVersion = 0x0102;
    r.customerId = -2;
    r.blocksSent = 3;
    r.blocksSkipped = 62;
    return r;
}

// A dump with none of the optional fields.
inline records::Record BareRecord(const std::string& id, int64_t startedMs) {
    records::Record r;
    r.id = id;
    r.startedMs = startedMs;
    r.station = "line-1";
    r.frontEnd = "Kelpie_AP";
    r.command = "dump";
    r.port = "COM1";
    r.linkKind = "COM";
    r.part = "RZ-310";
    r.options = {0, 0, 0, 0, 0, 0, 0, 0};
    r.resultCode = 7;
    r.resultName = "Timeout";
    return r;
}

inline void ExpectSameRecord(const records::Record& want, const records::Record& got) {
    SCOPED_TRACE("record " + want.id);
    EXPECT_EQ(want.id, got.id);
    EXPECT_EQ(want.startedMs, got.startedMs);
    EXPECT_EQ(want.durationMs, got.durationMs);
    EXPECT_EQ(want.station, got.station);
    EXPECT_EQ(want.frontEnd, got.frontEnd);
    EXPECT_EQ(want.command, got.command);
    EXPECT_EQ(want.port, got.port);
    EXPECT_EQ(want.linkKind, got.linkKind);
    EXPECT_EQ(want.part, got.part);
    EXPECT_EQ(want.checkRate, got.checkRate);
    EXPECT_EQ(want.baudRate, got.baudRate);
    EXPECT_EQ(want.options, got.options);
    EXPECT_EQ(want.modeFlags, got.modeFlags);
    EXPECT_EQ(want.imageSha256, got.imageSha256);
    EXPECT_EQ(want.imageSize, got.imageSize);
    EXPECT_EQ(want.imageChecksum, got.imageChecksum);
    EXPECT_EQ(want.files, got.files);
    EXPECT_EQ(want.serialNumber, got.serialNumber);
    EXPECT_EQ(want.resultCode, got.resultCode);
    EXPECT_EQ(want.resultName, got.resultName);
    EXPECT_EQ(want.kelpieVersion, got.kelpieVersion);
    EXPECT_EQ(want.libraryVersion, got.libraryVersion);
    EXPECT_EQ(want.deviceId, got.deviceId);
    EXPECT_EQ(want.bootVersion, got.bootVersion);
    EXPECT_EQ(want.customerId, got.customerId);
    EXPECT_EQ(want.blocksSent, got.blocksSent);
    EXPECT_EQ(want.blocksSkipped, got.blocksSkipped);
}

}  // namespace recordtest
