// Records in a SQLite file on the station: write-ahead log, versioned schema.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records/store.h"

namespace records {

// A file store can also let records go: the spool drops what the server holds.
class SqliteFile : public Store {
public:
    // Each record as it was read: one changed since (a begun pass completed)
    // stays for the next send.
    virtual Outcome Remove(const std::vector<Record>& sent) = 0;
};

// How long a call waits for a file another process holds (a lock, a long
// read): a record only briefly, since it can wait in the spool instead; a
// serial number, which cannot, and opening a little longer; reading the
// records longest. Every wait but a record's ends at once when SetWaitCancel's
// check says so: a record's is short, and a stopped pass must leave its record.
struct BusyWaits {
    uint32_t recordMs = 100;
    uint32_t serialMs = 2000;
    uint32_t openMs = 2000;
    uint32_t readMs = 10000;
};

// The program's stop request (Ctrl-C, SIGTERM), asked while a call waits.
void SetWaitCancel(bool (*cancelled)());

// Opens (creating the file and its folder when missing) and brings the schema
// up to date. The store is returned even when that failed: every call then
// answers with the same failure, which `opened` receives too.
std::unique_ptr<SqliteFile> OpenSqliteStore(const std::string& path, Outcome* opened = nullptr,
                                            const BusyWaits& waits = {});

// The schema a new file gets; older files are migrated up to it.
inline constexpr int kSqliteSchemaVersion = 5;

}  // namespace records
