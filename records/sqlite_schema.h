// The tables of a station's records file and the steps from each older
// version to the next, kept in the file's user_version.
#pragma once

namespace records::sqlite_schema {

// What an older Kelpie wrote: records without the front end, serial number
// and identity, and no serial-number tables.
inline constexpr const char* kVersion1 = R"sql(
CREATE TABLE records(
  id TEXT PRIMARY KEY,
  started_at TEXT NOT NULL,
  duration_ms INTEGER NOT NULL,
  station TEXT NOT NULL,
  command TEXT NOT NULL,
  port TEXT NOT NULL,
  link_kind TEXT NOT NULL,
  part TEXT NOT NULL,
  check_rate INTEGER NOT NULL,
  baud_rate INTEGER NOT NULL,
  options TEXT NOT NULL,
  mode_flags INTEGER NOT NULL,
  image_sha256 TEXT NOT NULL,
  image_size INTEGER NOT NULL,
  image_checksum INTEGER NOT NULL,
  files TEXT NOT NULL,
  result_code INTEGER NOT NULL,
  result_name TEXT NOT NULL,
  kelpie_version TEXT NOT NULL,
  library_version TEXT NOT NULL
);
CREATE INDEX records_started_at ON records(started_at);
PRAGMA user_version = 1;
)sql";

inline constexpr const char* kVersion1To2 = R"sql(
ALTER TABLE records ADD COLUMN front_end TEXT NOT NULL DEFAULT '';
ALTER TABLE records ADD COLUMN serial_number INTEGER;
ALTER TABLE records ADD COLUMN device_id INTEGER;
ALTER TABLE records ADD COLUMN boot_version INTEGER;
ALTER TABLE records ADD COLUMN customer_id INTEGER;
CREATE INDEX records_serial_number ON records(serial_number);
CREATE TABLE serial_numbers(
  number INTEGER PRIMARY KEY,
  series TEXT NOT NULL,
  station TEXT NOT NULL,
  reserved_at TEXT NOT NULL
);
CREATE TABLE serial_series(
  series TEXT PRIMARY KEY,
  next_number INTEGER NOT NULL
);
PRAGMA user_version = 2;
)sql";

inline constexpr const char* kVersion2To3 = R"sql(
ALTER TABLE records ADD COLUMN blocks_sent INTEGER;
ALTER TABLE records ADD COLUMN blocks_skipped INTEGER;
PRAGMA user_version = 3;
)sql";

inline constexpr const char* kVersion3To4 = R"sql(
ALTER TABLE records ADD COLUMN stopped_in TEXT NOT NULL DEFAULT '';
PRAGMA user_version = 4;
)sql";

inline constexpr const char* kVersion4To5 = R"sql(
ALTER TABLE records ADD COLUMN recipe_name TEXT NOT NULL DEFAULT '';
ALTER TABLE records ADD COLUMN recipe_version TEXT NOT NULL DEFAULT '';
ALTER TABLE records ADD COLUMN recipe_sha256 TEXT NOT NULL DEFAULT '';
PRAGMA user_version = 5;
)sql";

}  // namespace records::sqlite_schema
