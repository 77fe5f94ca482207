// What the PostgreSQL store says when the server, the tables or the address
// are not what it needs, and that it recovers when they are again.
#include <gtest/gtest.h>

#include <chrono>

#include "postgres_fixture.h"
#include "records/postgres_store.h"
#include "record_samples.h"

namespace {

using namespace records;
using recordtest::FullRecord;
using recordtest::PostgresTest;
using Clock = std::chrono::steady_clock;

using PostgresFailureTest = PostgresTest;

// What a Kelpie before serial numbers and the chip's identity made, by hand.
constexpr const char* kOlderTables = R"sql(
CREATE TABLE kelpie_schema(version integer NOT NULL);
INSERT INTO kelpie_schema VALUES (1);
CREATE TABLE records(id text PRIMARY KEY, started_at timestamptz NOT NULL, duration_ms bigint NOT NULL,
  station text NOT NULL, command text NOT NULL, port text NOT NULL, link_kind text NOT NULL, part text NOT NULL,
  check_rate integer NOT NULL, baud_rate integer NOT NULL, options text NOT NULL, mode_flags integer NOT NULL,
  image_sha256 text NOT NULL, image_size bigint NOT NULL, image_checksum integer NOT NULL, files text NOT NULL,
  result_code integer NOT NULL, result_name text NOT NULL, kelpie_version text NOT NULL,
  library_version text NOT NULL);
CREATE INDEX records_started_at ON records(started_at);
INSERT INTO records VALUES
  ('old-1', '2024-03-01 08:00:00.250+00', 900, 'line-1', 'update', 'COM1', 'COM', 'RZ-310', 9600, 9600,
   '0,0,0,0,0,0,0,0', 0, 'ab', 100, 4660, 'a.hex', 0, 'Success', '1.2.0.0', '1.2.0.0'),
  ('old-2', '2024-03-01 08:01:00+00', 1200, 'line-1', 'update', 'COM1', 'COM', 'RZ-310', 9600, 9600,
   '1,0,0,0,0,0,0,0', 0, 'cd', 200, 22136, 'b.hex', 5, 'Write error', '1.2.0.0', '1.2.0.0');
)sql";

// Tables at schema 1 with two rows are made by hand. Opening the store and querying brings them to
// schema 5 and keeps the rows, whose newer fields read as empty.
TEST_F(PostgresFailureTest, OlderTablesAreBroughtUpToDateKeepingTheirRows) {
    ASSERT_EQ("", Server().Execute(kOlderTables));
    auto store = OpenPostgresStore(Server().Url());
    std::vector<Record> got;
    const Outcome read = store->Query({}, got);
    ASSERT_TRUE(read.ok()) << read.message;
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ("old-1", got[0].id);
    // '2024-03-01 08:00:00.250+00' is midnight at 1709251200 seconds, plus 8 hours to reach
    // 1709280000, plus 250 ms, giving 1709280000250.
    EXPECT_EQ(1709280000250, got[0].startedMs);
    EXPECT_EQ("", got[0].frontEnd);
    EXPECT_EQ(std::nullopt, got[0].serialNumber);
    EXPECT_EQ(std::nullopt, got[0].deviceId);
    EXPECT_EQ(std::nullopt, got[0].bootVersion);
    EXPECT_EQ(std::nullopt, got[0].customerId);
    EXPECT_EQ(std::nullopt, got[0].blocksSent);
    EXPECT_EQ("Write error", got[1].resultName);
    // The options text '1,0,0,0,0,0,0,0' comes back as eight integers.
    EXPECT_EQ((std::vector<int32_t>{1, 0, 0, 0, 0, 0, 0, 0}), got[1].options);
    EXPECT_EQ("5", Server().Value("SELECT version FROM kelpie_schema"));
    // There is still one row: the upgrade changes the version in place instead of adding a row.
    EXPECT_EQ("1", Server().Value("SELECT count(*) FROM kelpie_schema"));

    // The new columns and tables work.
    ASSERT_TRUE(store->Append(FullRecord("new-1", 1765573200000)).ok());
    uint64_t number = 0;
    // A default SerialSeries hands out 0 as its first number.
    ASSERT_TRUE(store->ReserveSerial(SerialSeries{}, "line-1", number).ok());
    EXPECT_EQ(0u, number);
    got.clear();
    Filter serial;
    // Only the appended record has 4711; the two older rows have no serial number and are not
    // matched.
    serial.serialNumber = 4711;
    ASSERT_TRUE(store->Query(serial, got).ok());
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ("new-1", got[0].id);
}

// Schema 6 is newer than the 5 this store brings. Append, query and reservation all give TooNew,
// and neither the records table nor the version row is touched.
TEST_F(PostgresFailureTest, TablesOfANewerKelpieAreLeftAlone) {
    ASSERT_EQ("", Server().Execute("CREATE TABLE kelpie_schema(version integer NOT NULL);"
                                   "INSERT INTO kelpie_schema VALUES (6);"));
    auto store = OpenPostgresStore(Server().Url());
    const Outcome written = store->Append(FullRecord("r", 1765573200000));
    EXPECT_EQ(Status::TooNew, written.status);
    EXPECT_NE(std::string::npos, written.message.find("schema 6")) << written.message;
    std::vector<Record> got;
    EXPECT_EQ(Status::TooNew, store->Query({}, got).status);
    uint64_t number = 0;
    EXPECT_EQ(Status::TooNew, store->ReserveSerial(SerialSeries{}, "line-1", number).status);
    EXPECT_EQ("f", Server().Value("SELECT to_regclass('records') IS NOT NULL"));
    EXPECT_EQ("6", Server().Value("SELECT version FROM kelpie_schema"));
}

// The first store, using the owner's URL, creates the tables and one row before the read-only role
// is made.
TEST_F(PostgresFailureTest, ARoleThatMayOnlyReadGetsReadOnlyOnEveryWrite) {
    ASSERT_TRUE(OpenPostgresStore(Server().Url())->Append(FullRecord("r1", 1765573200000)).ok());
    // GRANT ON ALL TABLES covers only tables that already exist, so the first append has to come
    // before it.
    ASSERT_EQ("", Server().Execute("CREATE ROLE reader LOGIN; GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader"));
    auto store = OpenPostgresStore(Server().Url("kelpie", "reader"));
    std::vector<Record> got;
    const Outcome read = store->Query({}, got);
    EXPECT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(1u, got.size());
    // Reading works for this role, but appending and reserving give ReadOnly, and the row count
    // stays at 1.
    const Outcome written = store->Append(FullRecord("r2", 1765573201000));
    EXPECT_EQ(Status::ReadOnly, written.status) << written.message;
    EXPECT_NE(std::string::npos, written.message.find("cannot write a record")) << written.message;
    uint64_t number = 0;
    EXPECT_EQ(Status::ReadOnly, store->ReserveSerial(SerialSeries{}, "line-1", number).status);
    EXPECT_EQ("1", Server().Value("SELECT count(*) FROM records"));
}

// In a new, empty database the role cannot create the tables, and this is reported as ReadOnly,
// not as a failure or an outage.
TEST_F(PostgresFailureTest, ARoleThatMayNotCreateTheTablesGetsReadOnly) {
    ASSERT_EQ("", Server().Execute("CREATE DATABASE empty", "postgres"));
    ASSERT_EQ("", Server().Execute("CREATE ROLE reader LOGIN", "postgres"));
    auto store = OpenPostgresStore(Server().Url("empty", "reader"));
    const Outcome written = store->Append(FullRecord("r", 1765573200000));
    EXPECT_EQ(Status::ReadOnly, written.status) << written.message;
}

// One store object lives through the outage. Its writes fail quickly as Unreachable while the
// server is down and succeed after the restart, and nothing from the down time is stored.
TEST_F(PostgresFailureTest, AStoppedServerIsUnreachableAtOnceAndTheSameStoreGoesOnAfterItsRestart) {
    if (!Server().CanRestart()) GTEST_SKIP() << "this process cannot restart the server";
    auto store = OpenPostgresStore(Server().Url());
    ASSERT_TRUE(store->Append(FullRecord("before", 1765573200000)).ok());
    ASSERT_TRUE(Server().Stop());

    // Twice: with the connection it had, and with a new attempt.
    for (const char* id : {"while-down-1", "while-down-2"}) {
        const auto start = Clock::now();
        const Outcome written = store->Append(FullRecord(id, 1765573201000));
        // Each attempt is bounded at three seconds, so a stopped server must be found out quickly
        // rather than waited on.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(3)) << "longer than the connect timeout";
        EXPECT_EQ(Status::Unreachable, written.status) << written.message;
        // The message carries the store's Name, so it says which store is down.
        EXPECT_NE(std::string::npos, written.message.find(store->Name())) << written.message;
    }
    uint64_t number = 0;
    EXPECT_EQ(Status::Unreachable, store->ReserveSerial(SerialSeries{}, "line-1", number).status);

    ASSERT_TRUE(Server().Start()) << Server().Problem();
    const Outcome written = store->Append(FullRecord("after", 1765573202000));
    EXPECT_TRUE(written.ok()) << written.message;
    std::vector<Record> got;
    ASSERT_TRUE(store->Query({}, got).ok());
    // Exactly two rows: the attempts made while the server was down were not stored.
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ("before", got[0].id);
    EXPECT_EQ("after", got[1].id);
}

// The restart drops the store's connection, so the next append and reservation must reconnect by
// themselves and succeed.
TEST_F(PostgresFailureTest, AConnectionLostBetweenCallsIsMadeAgain) {
    if (!Server().CanRestart()) GTEST_SKIP() << "this process cannot restart the server";
    auto store = OpenPostgresStore(Server().Url());
    ASSERT_TRUE(store->Append(FullRecord("before", 1765573200000)).ok());
    // The server restarts between two boards: the store's connection is gone.
    ASSERT_TRUE(Server().Stop());
    ASSERT_TRUE(Server().Start()) << Server().Problem();
    const Outcome written = store->Append(FullRecord("after", 1765573201000));
    EXPECT_TRUE(written.ok()) << written.message;
    uint64_t number = 0;
    const Outcome reserved = store->ReserveSerial(SerialSeries{}, "line-1", number);
    EXPECT_TRUE(reserved.ok()) << reserved.message;
}

// A missing database gives Failed rather than Unreachable, and the message names the database.
TEST_F(PostgresFailureTest, ADatabaseThatIsNotThereIsAFailureNotAnOutage) {
    auto store = OpenPostgresStore(Server().Url("no_such_database"));
    const Outcome written = store->Append(FullRecord("r", 1765573200000));
    EXPECT_EQ(Status::Failed, written.status) << written.message;
    EXPECT_NE(std::string::npos, written.message.find("no_such_database")) << written.message;
}

// Over TCP the superuser gives its password; a wrong one is refused, and
// what the store says never shows it.
TEST(PostgresPasswordTest, AWrongPasswordIsRefusedAndNeverShown) {
    // This test starts its own server with TCP, and it skips when no server can be run here.
    testsupport::PostgresServer server(testsupport::PostgresServer::Options{.tcp = true});
    if (!server.Missing().empty()) GTEST_SKIP() << server.Missing();
    ASSERT_TRUE(server.Problem().empty()) << server.Problem();
    const std::string url = server.Url();
    // A colon after the user name shows that the URL carries a password.
    ASSERT_NE(url.find(":", url.find("kelpie") + 6), std::string::npos) << "no password in " << url;
    ASSERT_TRUE(OpenPostgresStore(url)->Append(FullRecord("with-password", 1765573200000)).ok());

    const size_t colon = url.find(':', std::string("postgresql://").size());
    const std::string wrong = url.substr(0, colon) + ":not-the-password" + url.substr(url.find('@'));
    auto store = OpenPostgresStore(wrong);
    const Outcome written = store->Append(FullRecord("without", 1765573201000));
    EXPECT_FALSE(written.ok());
    EXPECT_NE(std::string::npos, written.message.find("password")) << written.message;
    // Neither the outcome message nor the store's Name may repeat the wrong password.
    EXPECT_EQ(std::string::npos, written.message.find("not-the-password")) << written.message;
    EXPECT_EQ(std::string::npos, store->Name().find("not-the-password")) << store->Name();
    // Only the record written with the right password is in the table.
    EXPECT_EQ("1", server.Value("SELECT count(*) FROM records"));
}

}  // namespace
