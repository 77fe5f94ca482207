// The station's SQLite file: records in and out, the filters, serial numbers
// of overlapping series, an older file brought up to date, and files that
// cannot serve. (Serial numbers from many processes: posix/.)
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "record_samples.h"
#include "records/columns.h"
#include "records/sqlite_schema.h"
#include "records/sqlite_store.h"
#include "support/temp_dir.h"

namespace {

using namespace records;
using recordtest::BareRecord;
using recordtest::FullRecord;
using recordtest::StoppedRecord;

// Epoch milliseconds that record times are offset from, so the order of records by start time is
// known in each test.
constexpr int64_t kNoon = 1797076800000;  // 2026-12-12T12:00:00Z

// Gives each test a fresh temporary folder; Db() is the default log path inside it.
class SqliteStoreTest : public ::testing::Test {
protected:
    std::string Db() const { return dir_.File("production.db"); }
    testsupport::TempDir dir_;
};

TEST_F(SqliteStoreTest, EveryFieldComesBackAndARepeatedIdIsKeptOnce) {
    Outcome opened;
    // The folders new/folder do not exist yet, so opening must create them. The Outcome passed by
    // pointer reports how the open went.
    auto store = OpenSqliteStore(dir_.File("new/folder/production.db"), &opened);
    ASSERT_TRUE(opened.ok()) << opened.message;
    const Record full = FullRecord("11111111-0000-4000-8000-000000000001", kNoon + 7);
    const Record bare = BareRecord("11111111-0000-4000-8000-000000000002", kNoon + 1000);
    ASSERT_TRUE(store->Append(full).ok());
    ASSERT_TRUE(store->Append(bare).ok());
    // A record with the same id and a different result code is accepted without error. The store
    // keeps the copy it already has, so back[0] still equals full with its first code.
    Record changed = full;
    changed.resultCode = 110;
    EXPECT_TRUE(store->Append(changed).ok());  // a second send of the same record

    std::vector<Record> back;
    // An empty Filter matches every record. Rows come back oldest first, so full (kNoon + 7)
    // precedes bare (kNoon + 1000).
    ASSERT_TRUE(store->Query({}, back).ok());
    ASSERT_EQ(back.size(), 2u);
    recordtest::ExpectSameRecord(full, back[0]);
    recordtest::ExpectSameRecord(bare, back[1]);
    // Fields a bare record leaves unset come back as empty optionals, not as zero.
    EXPECT_FALSE(back[1].serialNumber.has_value());
    EXPECT_FALSE(back[1].customerId.has_value());

    // Another connection sees the same, in write-ahead-log mode.
    sqlite3* db = nullptr;
    // A separate raw sqlite3 connection checks the journal mode the store left on the file; it
    // must read wal.
    ASSERT_EQ(sqlite3_open(dir_.File("new/folder/production.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// A pass is written as begun and again when it completes; a spool may send
// either twice and in any order. Whatever arrives, the completed pass stays.
TEST_F(SqliteStoreTest, ACompletedPassReplacesItsBegunRecordOnly) {
    // BegunRecord derives from done the record written when that pass started, with the same id.
    // other shares that id too, but with a failing code.
    const Record done = StoppedRecord("22222222-0000-4000-8000-000000000001", kNoon);
    const Record begun = recordtest::BegunRecord(done);
    Record other = FullRecord("22222222-0000-4000-8000-000000000001", kNoon);
    other.resultCode = 110;
    // The cases show the rule. A completed pass wins over any begun record. A begun record with a
    // longer duration replaces one with a shorter duration, but not the other way round. The first
    // of two completed records stays.
    Record stillRunning = begun;  // its station's word, 10 s in, that it still runs
    stillRunning.durationMs = 10000;
    struct Case {
        const char* what;
        std::vector<Record> sent;
        Record kept;
    };
    const Case cases[] = {
        {"begun, then completed", {begun, done}, done},
        {"completed, then its begun record late", {done, begun}, done},
        {"begun twice", {begun, begun}, begun},
        {"completed twice, differently", {done, other}, done},
        {"begun, then its word that it still runs", {begun, stillRunning}, stillRunning},
        {"the word that it runs, then an older one", {stillRunning, begun}, stillRunning},
        {"completed, then a late word that it ran", {begun, done, stillRunning}, done},
    };
    // Each case gets its own numbered file, so no row from an earlier case can decide the next
    // one.
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = OpenSqliteStore(dir_.File("case" + std::to_string(++file) + ".db"));
        for (const Record& r : c.sent) ASSERT_TRUE(store->Append(r).ok());
        std::vector<Record> back;
        ASSERT_TRUE(store->Query({}, back).ok());
        ASSERT_EQ(back.size(), 1u);
        recordtest::ExpectSameRecord(c.kept, back[0]);
    }
    // A spool drops what it sent, not what completed since it was read.
    auto store = OpenSqliteStore(Db());
    ASSERT_TRUE(store->Append(begun).ok());
    ASSERT_TRUE(store->Append(done).ok());
    ASSERT_TRUE(store->Remove({begun}).ok());
    std::vector<Record> back;
    ASSERT_TRUE(store->Query({}, back).ok());
    ASSERT_EQ(back.size(), 1u);
    ASSERT_TRUE(store->Remove({done}).ok());
    back.clear();
    ASSERT_TRUE(store->Query({}, back).ok());
    EXPECT_TRUE(back.empty());
}

// Any file name survives the store: a line break, quotes, a Windows path.
// Lists kept the old way (a name a line) read as before.
TEST_F(SqliteStoreTest, EveryFileNameComesBack) {
    Outcome opened;
    auto store = OpenSqliteStore(dir_.File("production.db"), &opened);
    ASSERT_TRUE(opened.ok()) << opened.message;
    // The lists hold a line break, quotes, a backslash path, a control byte and non-ASCII bytes.
    // Each must come back unchanged through JoinFiles then SplitFiles, and through a store round
    // trip.
    const std::vector<std::vector<std::string>> lists = {
        {"app.hex", "data.bin@0x7000"},
        {"new\nline.bin", "C:\\dir\\app.hex"},
        {"[\"x\"]"},
        {"a\"b\\c\x01.bin", "\xE7\xBA\xBF.hex"},
    };
    for (size_t k = 0; k < lists.size(); ++k) {
        EXPECT_EQ(SplitFiles(JoinFiles(lists[k])), lists[k]) << k;
        // Ids end in 0 to 3 and start times rise with k, so Query returns the records in list
        // order for the comparison by index below.
        Record r = BareRecord("22222222-0000-4000-8000-00000000000" + std::to_string(k), kNoon + int64_t(k));
        r.files = lists[k];
        ASSERT_TRUE(store->Append(r).ok());
    }
    std::vector<Record> back;
    ASSERT_TRUE(store->Query({}, back).ok());
    ASSERT_EQ(back.size(), lists.size());
    for (size_t k = 0; k < lists.size(); ++k) EXPECT_EQ(back[k].files, lists[k]) << k;
    // Names without special characters are joined one a line, the older layout. Such a list splits
    // on line breaks only, keeping backslashes in Windows paths.
    EXPECT_EQ(JoinFiles(lists[0]), "app.hex\ndata.bin@0x7000") << "ordinary names are kept as before";
    EXPECT_EQ(SplitFiles("C:\\new\\app.hex\nb.bin"), (std::vector<std::string>{"C:\\new\\app.hex", "b.bin"}));
}

TEST_F(SqliteStoreTest, Filters) {
    auto store = OpenSqliteStore(Db());
    std::vector<Record> all;
    // Six records an hour apart. Odd k get RZ-510 and k below 3 get /dev/ttyUSB0. Only k 5 is on
    // line-9 and only k 4 failed. Serial numbers are 1000 + k.
    for (int k = 0; k < 6; ++k) {
        Record r = FullRecord("id-" + std::to_string(k), kNoon + k * 3600000);
        r.part = k % 2 ? "RZ-510" : "RZ-310";
        r.port = k < 3 ? "/dev/ttyUSB0" : "VB60";
        r.station = k == 5 ? "line-9" : "line-2";
        r.resultCode = k == 4 ? 110 : 101;
        r.resultName = k == 4 ? "ResultEraseFailed" : "ResultPass";
        r.serialNumber = 1000 + k;
        ASSERT_TRUE(store->Append(r).ok());
    }
    struct Case {
        const char* what;
        Filter filter;
        std::vector<std::string> ids;
    };
    // Builds a Filter by letting a lambda set some fields on a default one.
    auto with = [](auto set) {
        Filter f;
        set(f);
        return f;
    };
    // sinceMs keeps a record starting exactly at the bound and untilMs drops it. With the bound at
    // k = 2, since gives id-2 onward and until gives id-0 and id-1. limit keeps the newest two but
    // returns them oldest first.
    const std::vector<Case> cases = {
        {"all", {}, {"id-0", "id-1", "id-2", "id-3", "id-4", "id-5"}},
        {"since", with([](Filter& f) { f.sinceMs = kNoon + 2 * 3600000; }), {"id-2", "id-3", "id-4", "id-5"}},
        {"until", with([](Filter& f) { f.untilMs = kNoon + 2 * 3600000; }), {"id-0", "id-1"}},
        {"part", with([](Filter& f) { f.part = "RZ-510"; }), {"id-1", "id-3", "id-5"}},
        {"port", with([](Filter& f) { f.port = "VB60"; }), {"id-3", "id-4", "id-5"}},
        {"station", with([](Filter& f) { f.station = "line-9"; }), {"id-5"}},
        {"code", with([](Filter& f) { f.resultCode = 110; }), {"id-4"}},
        {"name", with([](Filter& f) { f.resultName = "ResultEraseFailed"; }), {"id-4"}},
        {"failed", with([](Filter& f) { f.passed = false; }), {"id-4"}},
        {"passed and port", with([](Filter& f) { f.passed = true; f.port = "VB60"; }), {"id-3", "id-5"}},
        {"serial", with([](Filter& f) { f.serialNumber = 1002; }), {"id-2"}},
        {"newest two, oldest first", with([](Filter& f) { f.limit = 2; }), {"id-4", "id-5"}},
    };
    for (const Case& c : cases) {
        std::vector<Record> found;
        ASSERT_TRUE(store->Query(c.filter, found).ok()) << c.what;
        std::vector<std::string> ids;
        for (const Record& r : found) {
            ids.push_back(r.id);
            // Every row SQL returned must also satisfy the in-memory Matches, so both ways of
            // filtering agree on these cases.
            EXPECT_TRUE(Matches(c.filter, r)) << c.what;
        }
        EXPECT_EQ(ids, c.ids) << c.what;
    }
}

// Series are {start, step, last}, and a number taken by one series is skipped by the other. Trace:
// a takes 10. b, stepping by 2 from 10, finds 10 taken and takes 12. a takes 11, b takes 14. a
// finds 12 taken and takes 13, and b takes 16.
TEST_F(SqliteStoreTest, OverlappingSeriesSkipEachOthersNumbersAndASeriesEnds) {
    auto store = OpenSqliteStore(Db());
    uint64_t n = 0;
    std::vector<uint64_t> a, b;
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(store->ReserveSerial({10, 1, 99}, "s", n).ok());
        a.push_back(n);
        ASSERT_TRUE(store->ReserveSerial({10, 2, 99}, "s", n).ok());
        b.push_back(n);
    }
    EXPECT_EQ(a, (std::vector<uint64_t>{10, 11, 13}));
    EXPECT_EQ(b, (std::vector<uint64_t>{12, 14, 16}));
    // A format of two decimal digits holds up to 99.
    ASSERT_TRUE(store->ReserveSerial({98, 1, 99}, "s", n).ok());
    EXPECT_EQ(n, 98u);
    ASSERT_TRUE(store->ReserveSerial({98, 1, 99}, "s", n).ok());
    EXPECT_EQ(n, 99u);
    const Outcome end = store->ReserveSerial({98, 1, 99}, "s", n);
    EXPECT_EQ(end.status, Status::Exhausted) << end.message;
    // A step that would pass the end of the numbers does not wrap around.
    ASSERT_TRUE(store->ReserveSerial({UINT32_MAX - 1, 5, UINT32_MAX}, "s", n).ok());
    EXPECT_EQ(store->ReserveSerial({UINT32_MAX - 1, 5, UINT32_MAX}, "s", n).status, Status::Exhausted);
}

TEST_F(SqliteStoreTest, AnOlderFileIsBroughtUpToDateWithItsRecords) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &db), SQLITE_OK);
    // Builds a version-1 file by hand with one row in its old layout: the start time as ISO text
    // and the files as one plain name.
    ASSERT_EQ(sqlite3_exec(db, sqlite_schema::kVersion1, nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO records VALUES('old-1','2025-01-02T03:04:05.678Z',900,'line-1','update',"
                           "'/dev/ttyS0','COM','RZ-310',115200,115200,'0,0,0,0,0,0,0,0',0,'ab',16,255,'a.hex',101,"
                           "'ResultPass','1.2.0.0','1.2.0.0')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    Outcome opened;
    auto store = OpenSqliteStore(Db(), &opened);
    ASSERT_TRUE(opened.ok()) << opened.message;
    std::vector<Record> back;
    ASSERT_TRUE(store->Query({}, back).ok());
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].id, "old-1");
    // The ISO time reads back as epoch milliseconds, the single name as a one-item list, and
    // columns version 1 lacks come back empty.
    EXPECT_EQ(back[0].startedMs, 1735787045678);
    EXPECT_EQ(back[0].files, std::vector<std::string>{"a.hex"});
    EXPECT_EQ(back[0].frontEnd, "");
    EXPECT_FALSE(back[0].serialNumber || back[0].deviceId || back[0].customerId);
    EXPECT_FALSE(back[0].blocksSent || back[0].blocksSkipped);
    // Appending a full record and reserving a number show that the upgraded file takes the newer
    // data. store.reset closes it before the raw connection reads user_version.
    ASSERT_TRUE(store->Append(FullRecord("new-1", kNoon)).ok());
    uint64_t n = 0;
    EXPECT_TRUE(store->ReserveSerial({1, 1, 9}, "s", n).ok());
    store.reset();
    ASSERT_EQ(sqlite3_open(Db().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), kSqliteSchemaVersion);
    sqlite3_finalize(s);
    // A file from a newer Kelpie is left alone.
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    auto newer = OpenSqliteStore(Db(), &opened);
    EXPECT_EQ(opened.status, Status::TooNew) << opened.message;
    EXPECT_EQ(newer->Append(FullRecord("new-2", kNoon)).status, Status::TooNew);
}

TEST_F(SqliteStoreTest, FilesThatCannotServeSayWhy) {
    // 8192 bytes of x have no SQLite header. The open must report Corrupt with the path in its
    // message, and appends must report Corrupt too. The bytes on disk must be untouched
    // afterwards.
    testsupport::WriteFile(Db(), std::string(8192, 'x'));  // not a database
    Outcome opened;
    auto corrupt = OpenSqliteStore(Db(), &opened);
    EXPECT_EQ(opened.status, Status::Corrupt) << opened.message;
    EXPECT_NE(opened.message.find(Db()), std::string::npos);
    EXPECT_EQ(corrupt->Append(FullRecord("x", kNoon)).status, Status::Corrupt);
    EXPECT_EQ(testsupport::ReadFile(Db()), std::string(8192, 'x')) << "the file was changed";

    // A folder where the file should be, and a path through a file.
    std::filesystem::create_directory(dir_.File("folder.db"));
    // A folder at the path must only fail. production.db is by now a plain file, so a path through
    // it must give Unreachable.
    OpenSqliteStore(dir_.File("folder.db"), &opened);
    EXPECT_FALSE(opened.ok());
    OpenSqliteStore(dir_.File("production.db/inner.db"), &opened);
    EXPECT_EQ(opened.status, Status::Unreachable) << opened.message;
}

}  // namespace
