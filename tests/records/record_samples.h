// Records for the store tests, and a field-by-field comparison that names
// the field that differs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The same pass as written before its first frame: who, where and what, and
// the result it keeps if it never completes.
inline records::Record BegunRecord(const records::Record& completed) {
    records::Record r = completed;
    r.durationMs = 0;
    r.resultCode = records::kInterruptedResult;
    r.resultName = records::kInterruptedName;
    r.deviceId.reset();
    r.bootVersion.reset();
    r.customerId.reset();
    r.blocksSent.reset();
    r.blocksSkipped.reset();
    r.stoppedIn.clear();
    return r;
}

// A pass the operator stopped while it erased.
inline records::Record StoppedRecord(const std::string& id, int64_t startedMs) {
    records::Record r = FullRecord(id, startedMs);
    r.resultCode = records::kStoppedResult;
    r.resultName = "Stop";
    r.stoppedIn = "erase";
    r.recipeName = "Door controller";
    r.recipeVersion = "2.1";
    r.recipeSha256 = std::string(64, 'c');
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
    EXPECT_EQ(want.stoppedIn, got.stoppedIn);
    EXPECT_EQ(want.recipeName, got.recipeName);
    EXPECT_EQ(want.recipeVersion, got.recipeVersion);
    EXPECT_EQ(want.recipeSha256, got.recipeSha256);
}

inline constexpr int64_t kHour = 3600 * 1000;
inline constexpr int64_t kMorning = 1797062400000;  // 2026-12-12T08:00:00Z

// Three hours of two stations: 30 boards of RZ-310 (3 failed erasing), 10 of
// RZ-510 (2 failed verifying), and a dump.
inline std::vector<records::Record> Shift() {
    std::vector<records::Record> shift;
    for (int k = 0; k < 40; ++k) {
        records::Record r = FullRecord("id-" + std::to_string(k), kMorning + k * (3 * kHour / 40));
        r.part = k % 4 == 3 ? "RZ-510" : "RZ-310";
        r.station = k % 2 ? "line <2>" : "line-1";
        r.durationMs = 3000 + k * 10;
        r.serialNumber = 1000 + k;
        if (k == 3 || k == 7) r.resultCode = 118, r.resultName = "ResultVerifyFailed";
        if (k == 4 || k == 8 || k == 12) r.resultCode = 110, r.resultName = "ResultEraseFailed";
        shift.push_back(r);
    }
    shift.push_back(BareRecord("dump-1", kMorning + kHour));
    return shift;
}

}  // namespace recordtest
