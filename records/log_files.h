// Where a station keeps its records when nobody says otherwise, and where
// records wait when their store cannot take them.
#pragma once

#include <string>

namespace records {

// $XDG_DATA_HOME/kelpie/production.db, or ~/.local/share/kelpie/production.db.
std::string DefaultLogFile();
// One spool file per store, beside the default file:
// $XDG_DATA_HOME/kelpie/spool/<hash>.db. The hash is of the store's name, so
// every run that logs to the same place finds the same spool.
std::string SpoolFileFor(const std::string& storeName);
// The host name, for the station when none is set.
std::string HostName();
// A new random (version 4) UUID.
std::string NewRecordId();

}  // namespace records
