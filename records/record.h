// One board touched by one pass of a job: what was done, to what, with what
// image, by whom, and how it ended. Plain data; the front ends fill it from
// what they already know.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace records {

// The result code of a pass that did what it was asked (the library's ResultPass).
inline constexpr int32_t kPassResult = 101;
inline constexpr int32_t kStoppedResult = 103;
// A pass is recorded as begun, with this result, before its first frame that
// changes the chip, and completed with its own result. One that was never
// completed (the process was killed, the station lost power) keeps it.
inline constexpr int32_t kInterruptedResult = -1;
inline constexpr const char* kInterruptedName = "interrupted";

struct Record {
    std::string id;             // UUID, made by the station; a repeated send of it is harmless
    int64_t startedMs = 0;      // UTC, milliseconds since 1970
    int64_t durationMs = 0;
    std::string station;
    std::string frontEnd;       // "kelpie" or "Kelpie_AP"
    std::string command;        // "update", "dump", "info", "verify", "read" or "erase"
    std::string port;
    std::string linkKind;       // "COM", "VB40" or "VB60"
    std::string part;
    int32_t checkRate = 0;
    int32_t baudRate = 0;
    std::vector<int32_t> options;  // the part's eight option flags
    int32_t modeFlags = 0;
    // The image programmed (empty hash for a dump or an identify).
    std::string imageSha256;    // lower-case hex
    int64_t imageSize = 0;
    int32_t imageChecksum = 0;  // the 16-bit sum the window shows
    std::vector<std::string> files;  // the image files loaded, as given
    std::optional<uint64_t> serialNumber;
    int32_t resultCode = 0;
    std::string resultName;
    std::string kelpieVersion;
    std::string libraryVersion;
    // Who answered, when the library could tell.
    std::optional<uint32_t> deviceId;
    std::optional<uint32_t> bootVersion;
    std::optional<int64_t> customerId;
    // An update: program blocks (data frames through a RAM loader) sent, and
    // those left out because they were all 0xFF where the job erased.
    std::optional<uint32_t> blocksSent;
    std::optional<uint32_t> blocksSkipped;
    // A pass the operator stopped: the step it was in ("erase", "block 12");
    // empty for every other pass.
    std::string stoppedIn;
    // The recipe the pass ran, when it ran one; empty fields otherwise.
    std::string recipeName;
    std::string recipeVersion;
    std::string recipeSha256;   // of the recipe's canonical form, lower-case hex
};

// Which records a query returns; empty fields do not filter.
struct Filter {
    std::optional<int64_t> sinceMs;   // startedMs >= sinceMs
    std::optional<int64_t> untilMs;   // startedMs < untilMs
    std::string part;
    std::string port;
    std::string station;
    std::optional<int32_t> resultCode;
    std::string resultName;
    std::optional<bool> passed;       // resultCode == kPassResult (true) or not (false)
    std::optional<uint64_t> serialNumber;
    uint64_t limit = 0;               // 0: all; else the newest `limit`
};

bool Matches(const Filter& filter, const Record& record);

}  // namespace records
