// Records on a PostgreSQL server (libpq), shared by every station of a fleet.
#pragma once

#include <memory>
#include <string>

#include "records/store.h"

namespace records {

// A store for a postgresql:// or postgres:// URL. Connecting waits at most
// the URL's connect_timeout (3 s when it names none). The store connects when
// first used and again after the server was lost; the schema is created or
// migrated on the first connection.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url);

// Whether a log target names a server rather than a file.
bool IsServerUrl(const std::string& target);

}  // namespace records
