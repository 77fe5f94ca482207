// The exit statuses of kelpie, one per result code, so that a script can tell
// what went wrong without reading the text. Mistakes on the command line and
// unreadable image files have statuses of their own, apart from the device's.
#pragma once

#include <cstdint>
#include <vector>

namespace cli {

inline constexpr int kExitPass = 0;
// Several boards or passes that failed in different ways; the summary tells which.
inline constexpr int kExitMixed = 1;
// Result 102 and 103 to 117 map to 2 and 3 to 17 (the code minus 100).
inline constexpr int kExitCloseFailed = 18;  // result 9: an adapter could not be released
inline constexpr int kExitUnknownResult = 19;
inline constexpr int kExitVerifyFailed = 20;  // result 118: the flash does not hold the image
// Result 119: another job of this process holds the port or adapter (one
// device given under two names).
inline constexpr int kExitBusy = 21;
// Results 120 to 123 of the flash verbs map to 22 to 25: the part's boot ROM
// cannot do it (its own status, never a pretended pass), the chip's read
// protection is set, the loader on the chip is too old, reading failed.
inline constexpr int kExitNotOffered = 22;
inline constexpr int kExitReadProtected = 23;
inline constexpr int kExitLoaderTooOld = 24;
inline constexpr int kExitReadFailed = 25;
inline constexpr int kExitUsage = 64;      // the command line is wrong
// An image file could not be opened, is a broken HEX file or does not fit; or
// update was given an empty image.
inline constexpr int kExitImage = 65;
// A recipe the station refuses: it cannot be read or is of a newer format,
// an image is not the file it names, or its signature or key does not hold.
inline constexpr int kExitRecipe = 66;
inline constexpr int kExitOutput = 73;     // an output file could not be written
inline constexpr int kExitInternal = 70;
// Input or output failed: the log could not serve (no serial number could be
// reserved for a board, so it was not touched, or kelpie log could not read
// the records), or what kelpie wrote did not reach standard output or error.
inline constexpr int kExitLog = 74;
inline constexpr int kExitOutputLost = kExitLog;

int ExitStatusForResult(int32_t code);

// Several results: 0 when all passed, the one status when all failures agree,
// kExitMixed otherwise.
int CombinedExitStatus(const std::vector<int>& statuses);

}  // namespace cli
