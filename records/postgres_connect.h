// Opening one connection to the server, and telling a server that is not
// there from one that said no.
#pragma once

#include <libpq-fe.h>

#include <string>

#include "records/postgres_url.h"
#include "records/store.h"

namespace records::postgres {

// Waits at most the params' connect timeout. On success `connection` is
// open and owned by the caller; otherwise it is null and the outcome says why:
// Unreachable (no server, refused, timed out, shutting down), BadTarget
// (libpq cannot use the parameters), Failed (the server answered and refused
// this user or database).
Outcome Connect(const ConnectParams& params, const std::string& name, PGconn*& connection);

}  // namespace records::postgres
