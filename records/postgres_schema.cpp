/*
 * Brings a database's tables up to kSchemaVersion inside one transaction held under an advisory
 * lock, so stations that start together do not both create or upgrade them. It reads the stored
 * version, treating a missing kelpie_schema table as 0, and refuses a larger one as TooNew. It
 * then runs each upgrade script in turn from the version it found. Every failure after BEGIN goes
 * through Abandon, which rolls back.
 */
#include "records/postgres_schema.h"

#include "records/postgres_result.h"

namespace records::postgres {
namespace {

// The advisory lock every station takes to look at or change the tables:
// "Kelpie" in ASCII, then 1.
constexpr const char* kLock = "SELECT pg_advisory_xact_lock(5432867755552735233)";

Outcome Abandon(PGconn* connection, Outcome outcome) {
    // Rolls back only on a live connection. The ROLLBACK result is ignored because the outcome
    // passed in is what the caller gets.
    if (PQstatus(connection) == CONNECTION_OK) Exec(connection, "ROLLBACK");
    return outcome;
}

}  // namespace

Outcome EnsureSchema(PGconn* connection, const std::string& name) {
    const std::string doing = "cannot prepare the tables";
    Result result = Exec(connection, "BEGIN");
    // Writing is true for every step here, so a permission refusal or a standby maps to ReadOnly
    // rather than Failed.
    if (!result.ok()) return Failure(connection, result, name, doing, true);
    // pg_advisory_xact_lock waits until the lock is free and holds it until COMMIT or ROLLBACK. A
    // second station waits here and then reads the version the first one wrote.
    result = Exec(connection, kLock);
    if (!result.ok()) return Abandon(connection, Failure(connection, result, name, doing, true));
    // to_regclass gives NULL instead of an error for a missing table, so a fresh database reads as
    // version 0 without aborting the transaction.
    result = Exec(connection, "SELECT to_regclass('kelpie_schema') IS NOT NULL");
    if (!result.ok() || result.Rows() != 1) return Abandon(connection, Failure(connection, result, name, doing, true));
    int version = 0;
    // The boolean comes back as the text "t" or "f".
    if (result.Text(0, 0) == "t") {
        result = Exec(connection, "SELECT max(version) FROM kelpie_schema");
        if (!result.ok()) return Abandon(connection, Failure(connection, result, name, doing, true));
        if (result.Rows() != 1 || result.IsNull(0, 0))
            return Abandon(connection, {Status::Failed, name + ": " + doing + ": the table kelpie_schema holds no version"});
        version = int(result.Int(0, 0));
    }
    if (version > kSchemaVersion)
        return Abandon(connection, {Status::TooNew, name + ": written by a newer Kelpie (schema " + std::to_string(version) +
                                                        ", this one knows " + std::to_string(kSchemaVersion) + ")"});
    // The steps fall through one after another: a database found at version 1 runs 1 to 2, 2 to 3,
    // 3 to 4 and 4 to 5 in this one pass. Each script also updates kelpie_schema. At version 5
    // none of them runs.
    if (version == 0) {
        result = Exec(connection, kVersion1);
        if (!result.ok()) return Abandon(connection, Failure(connection, result, name, "cannot create the tables", true));
        version = 1;
    }
    if (version == 1) {
        result = Exec(connection, kVersion1To2);
        if (!result.ok())
            return Abandon(connection, Failure(connection, result, name, "cannot bring the tables up to date", true));
        version = 2;
    }
    if (version == 2) {
        result = Exec(connection, kVersion2To3);
        if (!result.ok())
            return Abandon(connection, Failure(connection, result, name, "cannot bring the tables up to date", true));
        version = 3;
    }
    if (version == 3) {
        result = Exec(connection, kVersion3To4);
        if (!result.ok())
            return Abandon(connection, Failure(connection, result, name, "cannot bring the tables up to date", true));
        version = 4;
    }
    if (version == 4) {
        result = Exec(connection, kVersion4To5);
        if (!result.ok())
            return Abandon(connection, Failure(connection, result, name, "cannot bring the tables up to date", true));
    }
    result = Exec(connection, "COMMIT");
    if (!result.ok()) return Abandon(connection, Failure(connection, result, name, doing, true));
    return {};
}

}  // namespace records::postgres
