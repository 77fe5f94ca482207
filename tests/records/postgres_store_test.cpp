// Records written to and read back from a real PostgreSQL server.
#include <gtest/gtest.h>

#include "records/postgres_store.h"
#include "postgres_fixture.h"
#include "record_samples.h"

namespace {

using namespace records;
using recordtest::BareRecord;
using recordtest::FullRecord;
using recordtest::PostgresTest;

std::vector<std::string> Ids(const std::vector<Record>& list) {
    std::vector<std::string> ids;
    for (const Record& r : list) ids.push_back(r.id);
    return ids;
}

using PostgresStoreTest = PostgresTest;

TEST_F(PostgresStoreTest, EveryFieldComesBackAsWritten) {
    auto store = OpenPostgresStore(Server().Url());
    // Milliseconds on both sides of the second, and both kinds of optional fields.
    const Record full = FullRecord("3f2c1a00-0000-4000-8000-000000000001", 1765573200123);
    const Record bare = BareRecord("3f2c1a00-0000-4000-8000-000000000002", 1765573200999);
    Record before = BareRecord("3f2c1a00-0000-4000-8000-000000000003", -1001);
    before.files = {"only.bin"};
    ASSERT_TRUE(store->Append(full).ok());
    ASSERT_TRUE(store->Append(bare).ok());
    ASSERT_TRUE(store->Append(before).ok());

    std::vector<Record> got;
    const Outcome read = store->Query({}, got);
    ASSERT_TRUE(read.ok()) << read.message;
    ASSERT_EQ(3u, got.size());
    recordtest::ExpectSameRecord(before, got[0]);
    recordtest::ExpectSameRecord(full, got[1]);
    recordtest::ExpectSameRecord(bare, got[2]);

    // What a production manager sees with psql.
    EXPECT_EQ("2025-12-12 21:00:00.123+00",
              Server().Value("SET TimeZone = 'UTC'; SELECT started_at::text FROM records WHERE id LIKE '%1'"));
    EXPECT_EQ("0,1,0,0,1,0,0,1", Server().Value("SELECT options FROM records WHERE id LIKE '%1'"));
    EXPECT_EQ("/srv/images/main app.hex\nboot-ä.bin", Server().Value("SELECT files FROM records WHERE id LIKE '%1'"));
    EXPECT_EQ("5", Server().Value("SELECT version FROM kelpie_schema"));
}

TEST_F(PostgresStoreTest, ARepeatedSendOfARecordKeepsTheFirst) {
    auto store = OpenPostgresStore(Server().Url());
    const Record first = FullRecord("3f2c1a00-0000-4000-8000-0000000000aa", 1765573200000);
    Record again = first;
    again.resultCode = 3;
    again.resultName = "Verify error";
    ASSERT_TRUE(store->Append(first).ok());
    const Outcome repeated = store->Append(again);
    EXPECT_TRUE(repeated.ok()) << repeated.message;
    // And from another station's connection.
    EXPECT_TRUE(OpenPostgresStore(Server().Url())->Append(again).ok());

    std::vector<Record> got;
    ASSERT_TRUE(store->Query({}, got).ok());
    ASSERT_EQ(1u, got.size());
    recordtest::ExpectSameRecord(first, got[0]);
}

// The server takes a pass as begun and as completed, in either order, from
// any station's spool: the completed pass stays.
TEST_F(PostgresStoreTest, ACompletedPassReplacesItsBegunRecordOnly) {
    auto store = OpenPostgresStore(Server().Url());
    const Record done = recordtest::StoppedRecord("3f2c1a00-0000-4000-8000-0000000000b1", 1765573200000);
    const Record late = recordtest::StoppedRecord("3f2c1a00-0000-4000-8000-0000000000b2", 1765573201000);
    ASSERT_TRUE(store->Append(recordtest::BegunRecord(done)).ok());
    Record word = recordtest::BegunRecord(done);  // its station's word that it still ran
    word.durationMs = 10000;
    ASSERT_TRUE(store->Append(word).ok());
    ASSERT_TRUE(store->Append(done).ok());
    ASSERT_TRUE(store->Append(word).ok());
    ASSERT_TRUE(store->Append(late).ok());
    ASSERT_TRUE(OpenPostgresStore(Server().Url())->Append(recordtest::BegunRecord(late)).ok());
    std::vector<Record> got;
    ASSERT_TRUE(store->Query({}, got).ok());
    ASSERT_EQ(2u, got.size());
    recordtest::ExpectSameRecord(done, got[0]);
    recordtest::ExpectSameRecord(late, got[1]);
}

struct FilterCase {
    const char* name;
    Filter filter;
    std::vector<std::string> ids;
};

TEST_F(PostgresStoreTest, FiltersSelectTheRecordsTheySay) {
    auto store = OpenPostgresStore(Server().Url());
    // a..f, one second apart, oldest first.
    const int64_t t0 = 1765573200000;
    std::vector<Record> rows;
    auto add = [&](const char* id, const char* part, const char* port, const char* station, int32_t result,
                   std::optional<uint64_t> serial) {
        Record r = FullRecord(id, t0 + 1000 * int64_t(rows.size()));
        r.part = part;
        r.port = port;
        r.station = station;
        r.resultCode = result;
        r.serialNumber = serial;
        rows.push_back(r);
    };
    add("a", "RZ-310", "COM1", "line-1", kPassResult, 100);
    add("b", "RZ-510", "COM1", "line-1", 7, 101);
    add("c", "RZ-310", "COM2", "line-2", kPassResult, std::nullopt);
    add("d", "RZ-310", "COM1", "line-2", 3, 103);
    add("e", "RZ-510", "COM2", "line-1", kPassResult, 104);
    add("f", "RZ-310", "COM1", "line-1", 7, 4294967295u);
    // Written out of order: the order of the answer is the time of the pass.
    for (size_t k : {3, 0, 5, 1, 4, 2}) ASSERT_TRUE(store->Append(rows[k]).ok());

    Filter since, until, window, part, port, station, result, passed, failed, serial, bigSerial, limit, limitedPart,
        everything, nothing;
    since.sinceMs = t0 + 2000;
    until.untilMs = t0 + 2000;
    window.sinceMs = t0 + 1000;
    window.untilMs = t0 + 4000;
    part.part = "RZ-510";
    port.port = "COM2";
    station.station = "line-2";
    result.resultCode = 7;
    passed.passed = true;
    failed.passed = false;
    serial.serialNumber = 103;
    bigSerial.serialNumber = 4294967295u;
    limit.limit = 2;
    limitedPart.part = "RZ-310";
    limitedPart.limit = 3;
    everything.limit = 100;
    nothing.part = "RZ-310";
    nothing.port = "COM2";
    nothing.passed = false;
    const std::vector<FilterCase> cases = {
        {"none", Filter{}, {"a", "b", "c", "d", "e", "f"}},
        {"since (inclusive)", since, {"c", "d", "e", "f"}},
        {"until (exclusive)", until, {"a", "b"}},
        {"since and until", window, {"b", "c", "d"}},
        {"part", part, {"b", "e"}},
        {"port", port, {"c", "e"}},
        {"station", station, {"c", "d"}},
        {"result code", result, {"b", "f"}},
        {"passed", passed, {"a", "c", "e"}},
        {"failed", failed, {"b", "d", "f"}},
        {"serial number", serial, {"d"}},
        {"largest 32-bit serial number", bigSerial, {"f"}},
        {"the newest two, oldest first", limit, {"e", "f"}},
        {"the newest three of a part", limitedPart, {"c", "d", "f"}},
        {"a limit above the count", everything, {"a", "b", "c", "d", "e", "f"}},
        {"all filters together", nothing, {}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Record> got;
        const Outcome read = store->Query(c.filter, got);
        ASSERT_TRUE(read.ok()) << read.message;
        EXPECT_EQ(c.ids, Ids(got));
    }
}

TEST_F(PostgresStoreTest, ValuesAreNeverPastedIntoTheStatement) {
    auto store = OpenPostgresStore(Server().Url());
    Record r = FullRecord("x'); DROP TABLE records; --", 1765573200000);
    r.part = "RZ-310' OR '1'='1";
    ASSERT_TRUE(store->Append(r).ok());
    ASSERT_TRUE(store->Append(FullRecord("plain", 1765573201000)).ok());
    Filter f;
    f.part = r.part;
    std::vector<Record> got;
    ASSERT_TRUE(store->Query(f, got).ok());
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(r.id, got[0].id);
}

}  // namespace
