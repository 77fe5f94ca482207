// What the records take from the operating system, one implementation per
// system in posix/ or win32/: the station's data folder and name, randomness
// (log_files), the digest (image_digest), and what the system says of a
// SQLite log and its side files (log_file_checks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace records {

// The folder of the station's own records and spool, as UTF-8, without a
// trailing separator; names inside it are joined with kPathSeparator.
std::string DataFolder();
extern const char kPathSeparator;

// Fills `bytes` from the system's generator; false when it could not.
bool FillRandom(uint8_t* bytes, size_t count);

// The SHA-256 of `bytes` into `digest`; false when the system could not.
bool Sha256(std::span<const uint8_t> bytes, uint8_t (&digest)[32]);

// A side file ("-wal", "-shm") made while the log was read-only keeps that
// state after the log is made writable again, and would keep every record
// out of it: the side files take the file's own. Empty, or why one could not.
std::string AlignSideFiles(const std::string& path);
// Whether the file is marked read-only by the system's own means, which the
// log then keeps to even where the open itself would not refuse (Windows:
// the read-only attribute, which Wine run as root lets writes through).
bool MarkedReadOnly(const std::string& path);
// Which side file keeps a writable log from being written, if one does.
std::string UnwritableSideFile(const std::string& path);

// Why a log file at `path` is refused, or empty: SQLite's file locking is
// unreliable on network shares, and two stations writing there would damage
// the file.
std::string NetworkShareTrouble(const std::string& path);

// The write-ahead log and the shared-memory index beside the file.
inline constexpr const char* kSideFiles[] = {"-wal", "-shm"};

}  // namespace records
