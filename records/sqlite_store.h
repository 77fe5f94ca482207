// Records in a SQLite file on the station: write-ahead log, versioned schema.
#pragma once

#include <memory>
#include <string>

#include "records/store.h"

namespace records {

#include <vector>

// A file store can also let records go: the spool drops what the server holds.
class SqliteFile : public Store {
public:
    virtual Outcome Remove(const std::vector<std::string>& ids) = 0;
};

// Opens (creating the file and its folder when missing) and brings the schema
// up to date. The store is returned even when that failed: every call then
// answers with the same failure, which `opened` receives too.
std::unique_ptr<SqliteFile> OpenSqliteStore(const std::string& path, Outcome* opened = nullptr);

// The schema a new file gets; older files are migrated up to it.
inline constexpr int kSqliteSchemaVersion = 3;

}  // namespace records
