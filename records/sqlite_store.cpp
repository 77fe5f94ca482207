/*
 * Keeps records and serial-number reservations in a SQLite file that several processes share. The
 * constructor opens the file, retrying while another connection holds it, and brings the schema up
 * to date; the outcome is kept in opened_, and every later call returns that failure first. Before
 * each database call a method sets a deadline with WaitAtMost, and WhileBusy, SQLite's busy
 * handler, reads that deadline and the process-wide stop check to decide whether to keep waiting.
 * Failure turns SQLite codes into a Status and a message, and marks busy failures for the
 * constructor's retry.
 */
#include "records/sqlite_store.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/utf.h"
#include "records/begun_records.h"
#include "records/columns.h"
#include "records/iso_time.h"
#include "records/sqlite_schema.h"
#include "records/system_parts.h"

namespace records {
namespace {

// The order here fixes three things at once: RowOf's column indices 0 to 30, Append's placeholders
// ?1 to ?31, and the INSERT column list. A new column must be added in all three places and in a
// schema step.
constexpr const char* kColumns =
    "id, started_at, duration_ms, station, front_end, command, port, link_kind, part, check_rate, baud_rate, "
    "options, mode_flags, image_sha256, image_size, image_checksum, files, serial_number, result_code, "
    "result_name, kelpie_version, library_version, device_id, boot_version, customer_id, blocks_sent, blocks_skipped, "
    "stopped_in, recipe_name, recipe_version, recipe_sha256";

// Process-wide and null until SetWaitCancel stores a check; read with an atomic load, so it may be
// set while a store is already waiting.
std::atomic<bool (*)()> waitCancel{nullptr};

Status StatusOf(int code) {
    // Only the low byte is kept, so extended result codes such as a read-only variant fall into
    // their primary code's case.
    switch (code & 0xFF) {
        case SQLITE_READONLY:
        case SQLITE_PERM: return Status::ReadOnly;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: return Status::Corrupt;
        case SQLITE_CANTOPEN: return Status::Unreachable;
        default: return Status::Failed;
    }
}

// A prepared statement, finalized when it goes.
class Statement {
public:
    // On a failed prepare stmt_ stays null; finalizing a null statement does nothing in SQLite, so
    // the destructor needs no check.
    Statement(sqlite3* db, const std::string& sql) { code_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int Prepared() const { return code_; }
    sqlite3_stmt* get() const { return stmt_; }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as IsoTime(...) or
    // JoinOptions(...) may die right after the bind.
    void Text(int at, const std::string& text) { sqlite3_bind_text(stmt_, at, text.data(), int(text.size()), SQLITE_TRANSIENT); }
    void Int(int at, int64_t value) { sqlite3_bind_int64(stmt_, at, value); }
    template <typename T>
    void Maybe(int at, const std::optional<T>& value) {
        // An empty optional binds SQL NULL, which ColumnMaybe reads back as nullopt.
        if (value) Int(at, int64_t(*value));
        else sqlite3_bind_null(stmt_, at);
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int code_ = SQLITE_OK;
};

std::string ColumnText(sqlite3_stmt* stmt, int at) {
    const unsigned char* text = sqlite3_column_text(stmt, at);
    // A NULL column gives an empty string; the length comes from sqlite3_column_bytes, so the text
    // is not cut at an embedded zero byte.
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt, at))) : std::string();
}

template <typename T>
std::optional<T> ColumnMaybe(sqlite3_stmt* stmt, int at) {
    // Columns added by later schema steps are NULL in rows written before them, and those rows
    // read back as nullopt here.
    if (sqlite3_column_type(stmt, at) == SQLITE_NULL) return std::nullopt;
    return T(sqlite3_column_int64(stmt, at));
}

Record RowOf(sqlite3_stmt* s) {
    Record r;
    r.id = ColumnText(s, 0);
    // A started_at that does not parse becomes 0 rather than failing the row.
    r.startedMs = ParseIsoTime(ColumnText(s, 1)).value_or(0);
    r.durationMs = sqlite3_column_int64(s, 2);
    r.station = ColumnText(s, 3);
    r.frontEnd = ColumnText(s, 4);
    r.command = ColumnText(s, 5);
    r.port = ColumnText(s, 6);
    r.linkKind = ColumnText(s, 7);
    r.part = ColumnText(s, 8);
    r.checkRate = sqlite3_column_int(s, 9);
    r.baudRate = sqlite3_column_int(s, 10);
    r.options = SplitOptions(ColumnText(s, 11));
    r.modeFlags = sqlite3_column_int(s, 12);
    r.imageSha256 = ColumnText(s, 13);
    r.imageSize = sqlite3_column_int64(s, 14);
    r.imageChecksum = sqlite3_column_int(s, 15);
    r.files = SplitFiles(ColumnText(s, 16));
    r.serialNumber = ColumnMaybe<uint64_t>(s, 17);
    r.resultCode = sqlite3_column_int(s, 18);
    r.resultName = ColumnText(s, 19);
    r.kelpieVersion = ColumnText(s, 20);
    r.libraryVersion = ColumnText(s, 21);
    r.deviceId = ColumnMaybe<uint32_t>(s, 22);
    r.bootVersion = ColumnMaybe<uint32_t>(s, 23);
    r.customerId = ColumnMaybe<int64_t>(s, 24);
    r.blocksSent = ColumnMaybe<uint32_t>(s, 25);
    r.blocksSkipped = ColumnMaybe<uint32_t>(s, 26);
    r.stoppedIn = ColumnText(s, 27);
    r.recipeName = ColumnText(s, 28);
    r.recipeVersion = ColumnText(s, 29);
    r.recipeSha256 = ColumnText(s, 30);
    return r;
}

class SqliteStore final : public SqliteFile {
public:
    SqliteStore(std::string path, const BusyWaits& waits) : path_(std::move(path)), waits_(waits) {
        // One deadline covers the whole open, including every retry and every busy wait inside it.
        WaitAtMost(waits_.openMs);
        for (;;) {
            openBusy_ = false;
            opened_ = Open();
            // Another connection was changing the file as this one opened it
            // (its journal mode, its tables), at a moment when SQLite answers
            // busy at once rather than waiting: open again, within the same wait.
            if (opened_.ok() || !openBusy_ || std::chrono::steady_clock::now() >= busyUntil_) break;
            // A stop request ends the retries and leaves opened_ as the last failure.
            if (bool (*cancelled)() = waitCancel.load(); cancelled && cancelled()) break;
            // A connection left over from the failed attempt is closed so that the next Open
            // starts from nothing.
            if (db_) sqlite3_close_v2(db_);
            db_ = nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~SqliteStore() override {
        // The cached insert is finalized before the connection closes, so no statement is still
        // open on it.
        append_.reset();
        if (db_) sqlite3_close_v2(db_);
    }

    const Outcome& Opened() const { return opened_; }
    std::string Name() const override { return path_; }

    Outcome Append(const Record& r) override {
        if (!opened_.ok()) return opened_;
        if (!writable_) return {Status::ReadOnly, path_ + ": the file cannot be written" + Because()};
        // Passing false keeps a stop from cutting a record's short wait.
        WaitAtMost(waits_.recordMs, false);
        // Prepared on the first append and kept for the store's life; the SQL from
        // CompletesBegunSql is part of that one statement.
        if (!append_) {
            append_ = std::make_unique<Statement>(
                db_, std::string("INSERT INTO records(") + kColumns +
                         ") VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,?24,?25,?26,?27,"
                         "?28,?29,?30,?31) " + CompletesBegunSql());
            if (append_->Prepared() != SQLITE_OK) {
                const Outcome failed = Failure("cannot prepare a record", append_->Prepared());
                // Dropping a statement that failed to prepare makes the next Append try preparing
                // again.
                append_.reset();
                return failed;
            }
        }
        Statement& s = *append_;
        sqlite3_reset(s.get());
        s.Text(1, r.id);
        s.Text(2, IsoTime(r.startedMs));
        s.Int(3, r.durationMs);
        s.Text(4, r.station);
        s.Text(5, r.frontEnd);
        s.Text(6, r.command);
        s.Text(7, r.port);
        s.Text(8, r.linkKind);
        s.Text(9, r.part);
        s.Int(10, r.checkRate);
        s.Int(11, r.baudRate);
        s.Text(12, JoinOptions(r.options));
        s.Int(13, r.modeFlags);
        s.Text(14, r.imageSha256);
        s.Int(15, r.imageSize);
        s.Int(16, r.imageChecksum);
        s.Text(17, JoinFiles(r.files));
        s.Maybe(18, r.serialNumber);
        s.Int(19, r.resultCode);
        s.Text(20, r.resultName);
        s.Text(21, r.kelpieVersion);
        s.Text(22, r.libraryVersion);
        s.Maybe(23, r.deviceId);
        s.Maybe(24, r.bootVersion);
        s.Maybe(25, r.customerId);
        s.Maybe(26, r.blocksSent);
        s.Maybe(27, r.blocksSkipped);
        s.Text(28, r.stoppedIn);
        s.Text(29, r.recipeName);
        s.Text(30, r.recipeVersion);
        s.Text(31, r.recipeSha256);
        const int code = sqlite3_step(s.get());
        // Reset right after stepping, so the cached statement is idle between records.
        sqlite3_reset(s.get());
        if (code != SQLITE_DONE) return Failure("cannot write a record", code);
        return {};
    }

    Outcome Query(const Filter& f, std::vector<Record>& out) override {
        if (!opened_.ok()) return opened_;
        WaitAtMost(waits_.readMs);
        // "WHERE 1" lets every condition start with AND. Each filter field has a fixed placeholder
        // number, so RunQuery binds by the same numbers whichever fields are set; unused numbers
        // are left unbound.
        std::string where = " WHERE 1";
        if (f.sinceMs) where += " AND started_at >= ?1";
        if (f.untilMs) where += " AND started_at < ?2";
        if (!f.part.empty()) where += " AND part = ?3";
        if (!f.port.empty()) where += " AND port = ?4";
        if (!f.station.empty()) where += " AND station = ?5";
        if (f.resultCode) where += " AND result_code = ?6";
        // true matches result_code 101 exactly, false matches every other code.
        if (f.passed) where += *f.passed ? " AND result_code = 101" : " AND result_code <> 101";
        if (f.serialNumber) where += " AND serial_number = ?7";
        if (!f.resultName.empty()) where += " AND result_name = ?9";
        std::string sql;
        // The inner query takes the newest rows in descending order and exposes rowid as rid; the
        // outer one puts them back in ascending order. With rows at t1 to t5 and limit 3, the
        // inner query picks t5, t4, t3 and the caller gets t3, t4, t5. RowOf ignores the extra rid
        // column at index 31.
        if (f.limit)  // the newest `limit`, still handed back oldest first
            sql = std::string("SELECT * FROM (SELECT ") + kColumns + ", rowid AS rid FROM records" + where +
                  " ORDER BY started_at DESC, rowid DESC LIMIT ?8) ORDER BY started_at, rid";
        else
            sql = std::string("SELECT ") + kColumns + " FROM records" + where + " ORDER BY started_at, rowid";
        return RunQuery(f, std::move(sql), out);
    }

    Outcome ReserveSerial(const SerialSeries& series, const std::string& station, uint64_t& number) override {
        if (!opened_.ok()) return opened_;
        if (!writable_)
            return {Status::ReadOnly, path_ + ": the file cannot be written" + Because() + ", so no serial number can be reserved"};
        WaitAtMost(waits_.serialMs);
        // Taking the write lock first makes the read-then-write one step for
        // every other connection, in this process or another.
        if (int code = Exec("BEGIN IMMEDIATE"); code != SQLITE_OK) return Failure("cannot reserve a serial number", code);
        Outcome outcome = ReserveInTransaction(series, station, number);
        if (outcome.ok()) {
            // A failed COMMIT counts as a failed reservation, so the ROLLBACK below also runs for
            // it.
            if (int code = Exec("COMMIT"); code != SQLITE_OK) outcome = Failure("cannot reserve a serial number", code);
        }
        if (!outcome.ok()) Exec("ROLLBACK");
        return outcome;
    }

    Outcome Remove(const std::vector<Record>& sent) override {
        if (!opened_.ok()) return opened_;
        // An empty list returns at once, without taking the write lock.
        if (sent.empty()) return {};
        WaitAtMost(waits_.recordMs, false);
        if (int code = Exec("BEGIN IMMEDIATE"); code != SQLITE_OK) return Failure("cannot drop records", code);
        // The id and the result code must both match, so a row whose result changed after it was
        // read is kept. All deletions commit together or none do.
        Statement s(db_, "DELETE FROM records WHERE id = ?1 AND result_code = ?2");
        for (const Record& record : sent) {
            sqlite3_reset(s.get());
            s.Text(1, record.id);
            s.Int(2, record.resultCode);
            if (int code = sqlite3_step(s.get()); code != SQLITE_DONE) {
                Exec("ROLLBACK");
                return Failure("cannot drop records", code);
            }
        }
        if (int code = Exec("COMMIT"); code != SQLITE_OK) {
            Exec("ROLLBACK");
            return Failure("cannot drop records", code);
        }
        return {};
    }

private:
    Outcome Open() {
        // A path on a network share is refused before anything is created or opened.
        if (const std::string why = NetworkShareTrouble(path_); !why.empty()) return {Status::BadTarget, path_ + ": " + why};
        std::error_code error;
        const std::filesystem::path file = platform::PathFromUtf8(path_);
        // Folder-creation errors go into `error` and are not checked; a missing folder then shows
        // as a failure of the open below.
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
        sideFileTrouble_ = AlignSideFiles(path_);
        // Starting from SQLITE_READONLY means that a file marked read-only skips the read-write
        // open and goes straight to the read-only one.
        int code = SQLITE_READONLY;
        if (!MarkedReadOnly(path_))
            code = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
        if (code != SQLITE_OK) {
            // A file we may read but not write still serves `kelpie log`.
            if (db_) sqlite3_close_v2(db_);
            db_ = nullptr;
            code = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
            if (code != SQLITE_OK) return Failure("cannot open", code);
        }
        // Several processes (the ports of one run, other runs) share the file;
        // how long a call waits for them is the call's own.
        sqlite3_busy_handler(db_, &SqliteStore::WhileBusy, this);
        // Asks the connection itself, since a read-write open may still give a read-only database.
        writable_ = sqlite3_db_readonly(db_, "main") == 0;
        int version = 0;
        {
            Statement s(db_, "PRAGMA user_version");
            if (s.Prepared() != SQLITE_OK) return Failure("cannot read", s.Prepared());
            const int step = sqlite3_step(s.get());
            if (step != SQLITE_ROW) return Failure("cannot read", step);
            version = sqlite3_column_int(s.get(), 0);
        }
        if (version > kSqliteSchemaVersion)
            return {Status::TooNew, path_ + ": written by a newer Kelpie (schema " + std::to_string(version) +
                                        ", this one knows " + std::to_string(kSqliteSchemaVersion) + ")"};
        if (writable_) {
            if (int code = Exec("PRAGMA journal_mode=WAL"); code != SQLITE_OK) {
                // A file that cannot switch to WAL for lack of write permission is still opened,
                // but only for reading.
                if (StatusOf(code) == Status::ReadOnly) writable_ = false;
                else return Failure("cannot open", code);
            }
            // The file is writable, a side file is not: records stay out, and
            // the message says which file and why. Reading still works.
            const std::string side = sideFileTrouble_.empty() ? UnwritableSideFile(path_) : sideFileTrouble_;
            if (!side.empty()) {
                writable_ = false;
                unwritable_ = side;
            }
            // The result is ignored; a failure leaves SQLite's default setting.
            Exec("PRAGMA synchronous=NORMAL");
        }
        // A file on an older schema is migrated only when it is writable; a read-only old file
        // fails the open.
        if (version < kSqliteSchemaVersion) {
            if (!writable_)
                return {Status::ReadOnly, path_ + ": written by an older Kelpie and cannot be brought up to date (read-only)"};
            if (Outcome migrated = Migrate(); !migrated.ok()) return migrated;
        }
        return {};
    }

    Outcome Migrate() {
        // BEGIN IMMEDIATE takes the write lock, so two processes cannot both migrate the same
        // file.
        if (int code = Exec("BEGIN IMMEDIATE"); code != SQLITE_OK) return Failure("cannot update the tables", code);
        // Read again under the lock: another process may have done it meanwhile.
        int version = 0;
        {
            Statement s(db_, "PRAGMA user_version");
            if (sqlite3_step(s.get()) == SQLITE_ROW) version = sqlite3_column_int(s.get(), 0);
        }
        int code = SQLITE_OK;
        // Each script ends by setting user_version, and each step runs only if the one before
        // succeeded, so the steps chain. A new file (version 0) runs all five scripts; a file at
        // version 3 runs only 3To4 and 4To5. The comma also sets version after a failed script,
        // but the code check stops the chain there.
        if (version == 0) code = Exec(sqlite_schema::kVersion1), version = 1;
        if (code == SQLITE_OK && version == 1) code = Exec(sqlite_schema::kVersion1To2), version = 2;
        if (code == SQLITE_OK && version == 2) code = Exec(sqlite_schema::kVersion2To3), version = 3;
        if (code == SQLITE_OK && version == 3) code = Exec(sqlite_schema::kVersion3To4), version = 4;
        if (code == SQLITE_OK && version == 4) code = Exec(sqlite_schema::kVersion4To5);
        if (code == SQLITE_OK) code = Exec("COMMIT");
        // A failure anywhere, including the COMMIT, rolls back every step, leaving the file at its
        // old version.
        if (code != SQLITE_OK) {
            Exec("ROLLBACK");
            return Failure("cannot update the tables", code);
        }
        return {};
    }

    Outcome ReserveInTransaction(const SerialSeries& series, const std::string& station, uint64_t& number) {
        // A series with no stored row starts at series.start; otherwise it resumes where the last
        // reservation left it.
        uint64_t next = series.start;
        {
            Statement s(db_, "SELECT next_number FROM serial_series WHERE series = ?1");
            s.Text(1, series.Key());
            const int code = sqlite3_step(s.get());
            if (code == SQLITE_ROW) next = uint64_t(sqlite3_column_int64(s.get(), 0));
            else if (code != SQLITE_DONE) return Failure("cannot reserve a serial number", code);
        }
        // Numbers are the primary key of serial_numbers for every series, so a number one series
        // has used is skipped by every other series.
        Statement taken(db_, "SELECT 1 FROM serial_numbers WHERE number = ?1");
        for (;;) {
            // A stored next value outside start..last also ends the series here.
            if (next > series.last || next < series.start)
                return {Status::Exhausted, "no serial number is left in the series " + series.Key() + " (the format holds up to " +
                                               std::to_string(series.last) + ")"};
            sqlite3_reset(taken.get());
            taken.Int(1, int64_t(next));
            const int code = sqlite3_step(taken.get());
            if (code == SQLITE_DONE) break;
            if (code != SQLITE_ROW) return Failure("cannot reserve a serial number", code);
            // Another series handed this number out already.
            if (series.last - next < series.step) next = series.last + 1;
            else next += series.step;
        }
        Statement insert(db_, "INSERT INTO serial_numbers(number, series, station, reserved_at) VALUES(?1,?2,?3,?4)");
        insert.Int(1, int64_t(next));
        insert.Text(2, series.Key());
        insert.Text(3, station);
        insert.Text(4, IsoTime(NowMs()));
        if (int code = sqlite3_step(insert.get()); code != SQLITE_DONE) return Failure("cannot reserve a serial number", code);
        // The number after the end of the range stays as a marker that it is used up.
        const uint64_t after = series.last - next < series.step ? series.last + 1 : next + series.step;
        // The first reservation in a series creates its row; later ones overwrite next_number.
        Statement update(db_, "INSERT INTO serial_series(series, next_number) VALUES(?1, ?2) "
                              "ON CONFLICT(series) DO UPDATE SET next_number = excluded.next_number");
        update.Text(1, series.Key());
        update.Int(2, int64_t(after));
        if (int code = sqlite3_step(update.get()); code != SQLITE_DONE) return Failure("cannot reserve a serial number", code);
        // `number` is written only on success.
        number = next;
        return {};
    }

    Outcome RunQuery(const Filter& f, std::string sql, std::vector<Record>& out) {
        Statement s(db_, sql);
        if (s.Prepared() != SQLITE_OK) return Failure("cannot read records", s.Prepared());
        if (f.sinceMs) s.Text(1, IsoTime(*f.sinceMs));
        if (f.untilMs) s.Text(2, IsoTime(*f.untilMs));
        if (!f.part.empty()) s.Text(3, f.part);
        if (!f.port.empty()) s.Text(4, f.port);
        if (!f.station.empty()) s.Text(5, f.station);
        if (f.resultCode) s.Int(6, *f.resultCode);
        if (f.serialNumber) s.Int(7, int64_t(*f.serialNumber));
        if (f.limit) s.Int(8, int64_t(f.limit));
        if (!f.resultName.empty()) s.Text(9, f.resultName);
        int code;
        while ((code = sqlite3_step(s.get())) == SQLITE_ROW) out.push_back(RowOf(s.get()));
        if (code != SQLITE_DONE) return Failure("cannot read records", code);
        return {};
    }

    // No callback and no error string: the message comes later from Failure through
    // sqlite3_errmsg.
    int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

    Outcome Failure(const std::string& doing, int code) {
        // This is how the constructor learns that the open failed because another connection held
        // the file, and not for some other reason.
        if ((code & 0xFF) == SQLITE_BUSY) openBusy_ = true;
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        // sqlite3_errmsg says "not an error" when the connection's last call succeeded; the code's
        // own text is used instead.
        if (why == "not an error" || why.empty()) why = sqlite3_errstr(code);
        // The code is the failure's own; the message may be a later statement's.
        const int system = db_ ? sqlite3_system_errno(db_) : 0;
        // A full disk reads the same whether SQLite reports it with SQLITE_FULL or through the
        // system's ENOSPC.
        if ((code & 0xFF) == SQLITE_FULL || system == ENOSPC) why = "no space left on the device";
        else if ((code & 0xFF) == SQLITE_IOERR && system != 0) why += std::string(" (") + std::strerror(system) + ")";
        if ((code & 0xFF) == SQLITE_BUSY) why = "another process holds the file";
        // A read-only failure names the side file that causes it, when one does.
        if (StatusOf(code) == Status::ReadOnly)
            if (const std::string side = UnwritableSideFile(path_); !side.empty()) why = side;
        return {StatusOf(code), path_ + ": " + doing + ": " + why};
    }

    std::string Because() const { return unwritable_.empty() ? "" : " (" + unwritable_ + ")"; }

    // A stop ends the long waits (a serial number, a read) at once; a record's
    // wait is short, and a stopped pass's record is what a stop must keep.
    void WaitAtMost(uint32_t ms, bool stopEndsIt = true) {
        // Only stores the deadline; each busy wait during the call compares against this one time,
        // so several statements in one call share the same budget.
        busyUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        stopEndsWait_ = stopEndsIt;
    }

    // SQLite asks this while another connection holds the file: 1 to try again.
    static int WhileBusy(void* self, int) {
        // Returning 0 makes the waiting statement fail with SQLITE_BUSY, which Failure reports as
        // another process holding the file.
        const auto* store = static_cast<const SqliteStore*>(self);
        if (bool (*cancelled)() = waitCancel.load(); store->stopEndsWait_ && cancelled && cancelled()) return 0;
        if (std::chrono::steady_clock::now() >= store->busyUntil_) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return 1;
    }

    std::string path_;
    BusyWaits waits_;
    std::chrono::steady_clock::time_point busyUntil_{};
    bool stopEndsWait_ = true;
    std::string sideFileTrouble_;
    std::string unwritable_;  // why, when a side file keeps the file from being written
    sqlite3* db_ = nullptr;
    bool writable_ = false;
    bool openBusy_ = false;  // the last failure was another connection's hold on the file
    // Kept so that every later call on a store that failed to open returns this same outcome.
    Outcome opened_;
    std::unique_ptr<Statement> append_;
};

}  // namespace

// Replaces any earlier check; null turns stop checks off.
void SetWaitCancel(bool (*cancelled)()) { waitCancel.store(cancelled); }

std::unique_ptr<SqliteFile> OpenSqliteStore(const std::string& path, Outcome* opened, const BusyWaits& waits) {
    auto store = std::make_unique<SqliteStore>(path, waits);
    // The store is handed back even when opening failed.
    if (opened) *opened = store->Opened();
    return store;
}

}  // namespace records
