/*
 * Keeps run records and serial-number reservations in a PostgreSQL database behind the Store
 * interface. Every public call goes through Run, which holds one mutex and opens the connection on
 * first need. Opening checks the client library, parses the URL, connects and ensures the schema.
 * Run then runs the body and reconnects once if an older connection turned out broken. Append uses
 * a statement prepared once per connection, Query builds a numbered WHERE clause, and
 * ReserveSerial takes each number with one combined statement. Drop resets the connection and the
 * prepared flag together.
 */
#include "records/postgres_store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>

#include "records/begun_records.h"
#include "records/columns.h"
#include "records/postgres_connect.h"
#include "records/postgres_library.h"
#include "records/postgres_result.h"
#include "records/postgres_schema.h"
#include "records/postgres_url.h"

namespace records {
namespace {

using postgres::Exec;
using postgres::Params;
using postgres::Result;

// Column order here is the placeholder order $1 to $31 in Append and must match its Params chain.
// kSelectColumns keeps the same order, so RowOf can read by index.
constexpr const char* kColumns =
    "id, started_at, duration_ms, station, front_end, command, port, link_kind, part, check_rate, baud_rate, "
    "options, mode_flags, image_sha256, image_size, image_checksum, files, serial_number, result_code, "
    "result_name, kelpie_version, library_version, device_id, boot_version, customer_id, blocks_sent, blocks_skipped, "
    "stopped_in, recipe_name, recipe_version, recipe_sha256";

// started_at read back as milliseconds since 1970, exactly as written.
constexpr const char* kSelectColumns =
    "id, round(extract(epoch FROM started_at) * 1000)::bigint, duration_ms, station, front_end, command, port, "
    "link_kind, part, check_rate, baud_rate, options, mode_flags, image_sha256, image_size, image_checksum, files, "
    "serial_number, result_code, result_name, kelpie_version, library_version, device_id, boot_version, customer_id, "
    "blocks_sent, blocks_skipped, stopped_in, recipe_name, recipe_version, recipe_sha256";

// Milliseconds since 1970 as a timestamp, in whole numbers all the way.
std::string TimeOf(int parameter) {
    // For example, TimeOf(2) builds "(timestamptz 'epoch' + $2::bigint * interval '1
    // millisecond')", so a value of 1500 becomes 1.5 seconds after the epoch.
    return "(timestamptz 'epoch' + $" + std::to_string(parameter) + "::bigint * interval '1 millisecond')";
}

constexpr const char* kAppendStatement = "kelpie_append";

std::string AppendSql() {
    std::string values;
    // Only the second placeholder is wrapped, because started_at is a timestamp while startedMs is
    // sent as an integer. The text from CompletesBegunSql follows the VALUES list.
    for (int k = 1; k <= 31; ++k) values += (k > 1 ? "," : "") + (k == 2 ? TimeOf(2) : "$" + std::to_string(k));
    return std::string("INSERT INTO records(") + kColumns + ") VALUES(" + values + ") " + CompletesBegunSql();
}

template <typename T>
std::optional<T> Maybe(const Result& r, int row, int column) {
    // A NULL cell gives an empty optional. Otherwise the int64 read by Int is converted to T.
    if (r.IsNull(row, column)) return std::nullopt;
    return T(r.Int(row, column));
}

Record RowOf(const Result& r, int row) {
    Record record;
    record.id = r.Text(row, 0);
    // Column 1 is already whole milliseconds, rounded by the expression in kSelectColumns.
    record.startedMs = r.Int(row, 1);
    record.durationMs = r.Int(row, 2);
    record.station = r.Text(row, 3);
    record.frontEnd = r.Text(row, 4);
    record.command = r.Text(row, 5);
    record.port = r.Text(row, 6);
    record.linkKind = r.Text(row, 7);
    record.part = r.Text(row, 8);
    record.checkRate = int32_t(r.Int(row, 9));
    record.baudRate = int32_t(r.Int(row, 10));
    // Options and files each sit in one text column, written by JoinOptions and JoinFiles in
    // Append and split back here.
    record.options = SplitOptions(r.Text(row, 11));
    record.modeFlags = int32_t(r.Int(row, 12));
    record.imageSha256 = r.Text(row, 13);
    record.imageSize = r.Int(row, 14);
    record.imageChecksum = int32_t(r.Int(row, 15));
    record.files = SplitFiles(r.Text(row, 16));
    record.serialNumber = Maybe<uint64_t>(r, row, 17);
    record.resultCode = int32_t(r.Int(row, 18));
    record.resultName = r.Text(row, 19);
    record.kelpieVersion = r.Text(row, 20);
    record.libraryVersion = r.Text(row, 21);
    record.deviceId = Maybe<uint32_t>(r, row, 22);
    record.bootVersion = Maybe<uint32_t>(r, row, 23);
    record.customerId = Maybe<int64_t>(r, row, 24);
    record.blocksSent = Maybe<uint32_t>(r, row, 25);
    record.blocksSkipped = Maybe<uint32_t>(r, row, 26);
    record.stoppedIn = r.Text(row, 27);
    record.recipeName = r.Text(row, 28);
    record.recipeVersion = r.Text(row, 29);
    record.recipeSha256 = r.Text(row, 30);
    return record;
}

class PostgresStore final : public Store {
public:
    // name_ is the URL without its password, and every message this store builds starts with it.
    explicit PostgresStore(std::string url) : url_(std::move(url)), name_(postgres::WithoutPassword(url_)) {}
    ~PostgresStore() override { Drop(); }

    std::string Name() const override { return name_; }

    Outcome Append(const Record& r) override {
        return Run([&]() -> Outcome {
            // Prepared once per connection. Drop clears the flag because a prepared statement
            // exists only in the server session that made it.
            if (!appendPrepared_) {
                Result prepared(PQprepare(connection_, kAppendStatement, AppendSql().c_str(), 0, nullptr));
                if (!prepared.ok()) return Failure(prepared, "cannot write a record", true);
                appendPrepared_ = true;
            }
            Params p;
            p.Text(r.id).Int(r.startedMs).Int(r.durationMs).Text(r.station).Text(r.frontEnd).Text(r.command);
            p.Text(r.port).Text(r.linkKind).Text(r.part).Int(r.checkRate).Int(r.baudRate).Text(JoinOptions(r.options));
            p.Int(r.modeFlags).Text(r.imageSha256).Int(r.imageSize).Int(r.imageChecksum).Text(JoinFiles(r.files));
            p.Maybe(r.serialNumber).Int(r.resultCode).Text(r.resultName).Text(r.kelpieVersion).Text(r.libraryVersion);
            p.Maybe(r.deviceId).Maybe(r.bootVersion).Maybe(r.customerId).Maybe(r.blocksSent).Maybe(r.blocksSkipped);
            p.Text(r.stoppedIn).Text(r.recipeName).Text(r.recipeVersion).Text(r.recipeSha256);
            Result result = postgres::ExecPrepared(connection_, kAppendStatement, p);
            if (!result.ok()) return Failure(result, "cannot write a record", true);
            return {};
        });
    }

    Outcome Query(const Filter& f, std::vector<Record>& out) override {
        // Each filter appends its value first and then refers to it by the new count, so
        // placeholders number themselves. With sinceMs and part set, the clause reads " WHERE true
        // AND started_at >= (...$1...) AND part = $2".
        return Run([&]() -> Outcome {
            Params p;
            std::string where = " WHERE true";
            if (f.sinceMs) p.Int(*f.sinceMs), where += " AND started_at >= " + TimeOf(p.Count());
            if (f.untilMs) p.Int(*f.untilMs), where += " AND started_at < " + TimeOf(p.Count());
            if (!f.part.empty()) p.Text(f.part), where += " AND part = $" + std::to_string(p.Count());
            if (!f.port.empty()) p.Text(f.port), where += " AND port = $" + std::to_string(p.Count());
            if (!f.station.empty()) p.Text(f.station), where += " AND station = $" + std::to_string(p.Count());
            if (f.resultCode) p.Int(*f.resultCode), where += " AND result_code = $" + std::to_string(p.Count());
            if (!f.resultName.empty()) p.Text(f.resultName), where += " AND result_name = $" + std::to_string(p.Count());
            // Adds no parameter: 101 is compared as a literal result code.
            if (f.passed) where += *f.passed ? " AND result_code = 101" : " AND result_code <> 101";
            if (f.serialNumber)
                p.Unsigned(*f.serialNumber), where += " AND serial_number = $" + std::to_string(p.Count()) + "::numeric";
            std::string sql;
            if (f.limit) {
                // The newest `limit`, still handed back oldest first.
                p.Int(int64_t(std::min<uint64_t>(f.limit, uint64_t(std::numeric_limits<int64_t>::max()))));
                // The inner query keeps the newest rows by started_at and then id. The outer query
                // sorts them back oldest first through the extra column "at", which SELECT *
                // returns as a 32nd column that RowOf does not read.
                sql = std::string("SELECT * FROM (SELECT ") + kSelectColumns + ", started_at AS at FROM records" + where +
                      " ORDER BY started_at DESC, id DESC LIMIT $" + std::to_string(p.Count()) +
                      "::bigint) newest ORDER BY at, id";
            } else {
                sql = std::string("SELECT ") + kSelectColumns + " FROM records" + where + " ORDER BY started_at, id";
            }
            Result result = Exec(connection_, sql, p);
            // A read passes writing as false, so a permission refusal counts as Failed, not
            // ReadOnly.
            if (!result.ok()) return Failure(result, "cannot read records", false);
            for (int row = 0; row < result.Rows(); ++row) out.push_back(RowOf(result, row));
            return {};
        });
    }

    Outcome ReserveSerial(const SerialSeries& series, const std::string& station, uint64_t& number) override {
        // A zero step is refused before any server call.
        if (series.step == 0) return {Status::Failed, name_ + ": the serial-number step must be at least 1"};
        // Numbers live in a signed 64-bit column; the number after the last
        // marks a series used up, so it must fit too.
        const uint64_t last = std::min<uint64_t>(series.last, uint64_t(std::numeric_limits<int64_t>::max()) - 1);
        // For example, a series.last of 2^64-1 is clamped to 2^63-2, so the used-up marker last +
        // 1 = 2^63-1 still fits the bigint column.
        return Run([&]() -> Outcome { return Reserve(series, last, station, number); });
    }

private:
    // One statement per attempt, committed on its own: it locks the series'
    // row, moves it on by a step and records the number it held, so a board
    // waits for one round trip to the server, not six. A number another
    // series already handed out is skipped by trying again (the series has
    // moved past it by then); a series seen for the first time is made first.
    Outcome Reserve(const SerialSeries& series, uint64_t last, const std::string& station, uint64_t& number) {
        const std::string doing = "cannot reserve a serial number";
        const Outcome exhausted{Status::Exhausted, name_ + ": no serial number is left in the series " + series.Key() +
                                                       " (the format holds up to " + std::to_string(series.last) + ")"};
        // A start past the clamped last leaves nothing to hand out, so this is answered without a
        // round trip.
        if (series.start > last) return exhausted;
        const std::string key = series.Key();
        // The number after the end of the range stays as a marker that it is used up.
        static const char* const kTake =
            "WITH held AS (SELECT next_number FROM serial_series WHERE series = $1 FOR UPDATE), "
            "moved AS (UPDATE serial_series s SET next_number = CASE WHEN $3::bigint - held.next_number < $4::bigint "
            "THEN $3::bigint + 1 ELSE held.next_number + $4::bigint END FROM held WHERE s.series = $1 "
            "RETURNING held.next_number AS taken), "
            "recorded AS (INSERT INTO serial_numbers(number, series, station, reserved_at) "
            "SELECT taken, $1, $2, now() FROM moved WHERE taken BETWEEN $5::bigint AND $3::bigint "
            "ON CONFLICT (number) DO NOTHING RETURNING number) "
            "SELECT (SELECT taken FROM moved), (SELECT number FROM recorded)";
        // A step past the last number ends the series just as one of last + 1
        // does, and that one fits the column.
        const uint64_t step = std::min(series.step, last + 1);
        bool made = false;
        for (;;) {
            // The parameters are $1 key, $2 station, $3 last, $4 step and $5 start. For example,
            // with last 100, step 10 and next_number 95: 100 - 95 = 5 is less than 10, so
            // next_number becomes 101 and 95 is recorded. On the next call the row holds 101,
            // taken is 101, which is past last, so the series reports exhausted.
            Result result = Exec(connection_, kTake,
                                 Params().Text(key).Text(station).Unsigned(last).Unsigned(step).Unsigned(series.start));
            if (!result.ok() || result.Rows() != 1) return Failure(result, doing, true);
            // A NULL taken means the series has no row yet. The row is made at series.start, with
            // ON CONFLICT so another station making the same series at once does not fail, and the
            // loop runs again. A second NULL after that is returned as a failure.
            if (result.IsNull(0, 0)) {
                if (made) return Failure(result, doing, true);
                made = true;
                result = Exec(connection_,
                              "INSERT INTO serial_series(series, next_number) VALUES($1, $2) "
                              "ON CONFLICT (series) DO NOTHING",
                              Params().Text(key).Unsigned(series.start));
                if (!result.ok()) return Failure(result, doing, true);
                continue;
            }
            const uint64_t taken = uint64_t(result.Int(0, 0));
            // A taken past last is the used-up marker. A taken below start is also outside this
            // call's range.
            if (taken > last || taken < series.start) return exhausted;
            // A NULL second column means the insert met ON CONFLICT because that number was
            // already recorded. next_number has still moved on by one step, so the next pass takes
            // the following number.
            if (!result.IsNull(0, 1)) {
                number = taken;
                return {};
            }
        }
    }

    // Runs `body` on a connection with up-to-date tables. A connection found
    // broken by the body is made again once at once (the server may have
    // been restarted since the last call); a failed connection is tried again
    // on the next call.
    template <typename Body>
    Outcome Run(Body body) {
        // One connection serves every caller, so each call is serialised for its whole run,
        // retries included.
        std::lock_guard<std::mutex> lock(mutex_);
        for (int attempt = 0;; ++attempt) {
            const bool fresh = !connection_;
            if (fresh) {
                if (Outcome opened = Open(); !opened.ok()) return opened;
            }
            Outcome outcome = body();
            // A failure on a healthy connection is a statement error and is returned without
            // reconnecting.
            if (outcome.ok() || PQstatus(connection_) == CONNECTION_OK) return outcome;
            Drop();
            // Only a connection carried over from an earlier call earns a retry. One opened by
            // this call, or a second attempt, gives up. For example, after a server restart,
            // attempt 0 fails on the old connection, Drop clears it, and attempt 1 opens a new one
            // and runs the body again.
            if (fresh || attempt > 0) return outcome;
        }
    }

    Outcome Open() {
        if (!IsServerUrl(url_)) return {Status::BadTarget, name_ + ": not a postgresql:// or postgres:// address"};
        postgres::ConnectParams params;
        std::string error;
        // The library is checked before the URL is parsed, so a library that cannot be loaded
        // reports its reason as BadTarget.
        if (!postgres::ClientUsable(error)) return {Status::BadTarget, name_ + ": " + error};
        if (!postgres::ConnectParamsOf(url_, params, error))
            return {Status::BadTarget, name_ + ": not a usable server address: " + error};
        if (Outcome connected = postgres::Connect(params, name_, connection_); !connected.ok()) return connected;
        // A schema failure drops the connection, so the next call connects again and retries the
        // schema instead of using tables of an unknown version.
        if (Outcome schema = postgres::EnsureSchema(connection_, name_); !schema.ok()) {
            Drop();
            return schema;
        }
        return {};
    }

    void Drop() {
        if (connection_) PQfinish(connection_);
        connection_ = nullptr;
        // The prepared statement died with the session, so Append must prepare it again on the
        // next connection.
        appendPrepared_ = false;
    }

    Outcome Failure(const Result& result, const std::string& doing, bool writing) const {
        return postgres::Failure(connection_, result, name_, doing, writing);
    }

    const std::string url_;
    const std::string name_;
    std::mutex mutex_;
    PGconn* connection_ = nullptr;
    bool appendPrepared_ = false;
};

}  // namespace

// Nothing is opened here; the first call on the store connects.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url) { return std::make_unique<PostgresStore>(url); }

// Only the scheme is checked here; ConnectParamsOf does the real parsing when Open runs.
bool IsServerUrl(const std::string& target) {
    return target.starts_with("postgresql://") || target.starts_with("postgres://");
}

}  // namespace records
