// The tables of a fleet's records on a PostgreSQL server, their version in
// kelpie_schema, and the steps from each older version to the next.
#pragma once

#include <libpq-fe.h>

#include <string>

#include "records/store.h"

namespace records::postgres {

inline constexpr int kSchemaVersion = 5;

// What an older Kelpie wrote: records without the front end, serial number
// and identity, and no serial-number tables.
inline constexpr const char* kVersion1 = R"sql(
CREATE TABLE kelpie_schema(version integer NOT NULL);
INSERT INTO kelpie_schema(version) VALUES (1);
CREATE TABLE records(
  id text PRIMARY KEY,
  started_at timestamptz NOT NULL,
  duration_ms bigint NOT NULL,
  station text NOT NULL,
  command text NOT NULL,
  port text NOT NULL,
  link_kind text NOT NULL,
  part text NOT NULL,
  check_rate integer NOT NULL,
  baud_rate integer NOT NULL,
  options text NOT NULL,
  mode_flags integer NOT NULL,
  image_sha256 text NOT NULL,
  image_size bigint NOT NULL,
  image_checksum integer NOT NULL,
  files text NOT NULL,
  result_code integer NOT NULL,
  result_name text NOT NULL,
  kelpie_version text NOT NULL,
  library_version text NOT NULL
);
CREATE INDEX records_started_at ON records(started_at);
)sql";

inline constexpr const char* kVersion1To2 = R"sql(
ALTER TABLE records
  ADD COLUMN front_end text NOT NULL DEFAULT '',
  ADD COLUMN serial_number bigint,
  ADD COLUMN device_id bigint,
  ADD COLUMN boot_version bigint,
  ADD COLUMN customer_id bigint;
CREATE INDEX records_serial_number ON records(serial_number);
CREATE TABLE serial_numbers(
  number bigint PRIMARY KEY,
  series text NOT NULL,
  station text NOT NULL,
  reserved_at timestamptz NOT NULL
);
CREATE TABLE serial_series(
  series text PRIMARY KEY,
  next_number bigint NOT NULL
);
UPDATE kelpie_schema SET version = 2;
)sql";

inline constexpr const char* kVersion2To3 = R"sql(
ALTER TABLE records
  ADD COLUMN blocks_sent bigint,
  ADD COLUMN blocks_skipped bigint;
UPDATE kelpie_schema SET version = 3;
)sql";

inline constexpr const char* kVersion3To4 = R"sql(
ALTER TABLE records ADD COLUMN stopped_in text NOT NULL DEFAULT '';
UPDATE kelpie_schema SET version = 4;
)sql";

inline constexpr const char* kVersion4To5 = R"sql(
ALTER TABLE records
  ADD COLUMN recipe_name text NOT NULL DEFAULT '',
  ADD COLUMN recipe_version text NOT NULL DEFAULT '',
  ADD COLUMN recipe_sha256 text NOT NULL DEFAULT '';
UPDATE kelpie_schema SET version = 5;
)sql";

// Creates the tables or brings older ones up to date, in one transaction
// that no other station runs at the same time. TooNew when a newer Kelpie
// made them; a role that may only read gets on as long as nothing is to do.
Outcome EnsureSchema(PGconn* connection, const std::string& name);

}  // namespace records::postgres
