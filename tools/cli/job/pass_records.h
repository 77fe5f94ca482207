// The production record of every pass, and the serial number laid into each
// board's image, for kelpie's dump, info and update.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/cli/job/pass_log.h"
#include "tools/cli/options/job_options.h"

namespace cli {

// What every pass of a run shares; each pass adds its port, time, result
// and identity.
struct RecordPlan {
    std::string target;   // file or URL
    std::string station;
    std::string command;  // update, dump, info
    std::string part;
    int32_t checkRate = 0;
    int32_t baudRate = 0;
    std::vector<int32_t> options;
    int32_t modeFlags = 0;
    std::string imageSha256;
    int64_t imageSize = 0;
    int32_t imageChecksum = 0;
    std::vector<std::string> files;
    std::optional<SerialOption> serial;
    std::string recipeName, recipeVersion, recipeSha256;
    // Records of this run kept neither in the log nor in its spool, counted
    // by every port's recorder as it ends.
    std::shared_ptr<std::atomic<uint64_t>> lost = std::make_shared<std::atomic<uint64_t>>(0);
};

// Where the records of this run go, from --log/--no-log/--station and
// Setting.ini's [Log] section; nullopt, with the reason, when there are none.
std::optional<RecordPlan> PlanRecords(const JobOptions& options, const std::string& command, std::string& whyNone);

PassLogMaker RecordingLog(const RecordPlan& plan);

// The image's SHA-256 in lower-case hexadecimal; empty where this build of
// kelpie keeps no records.
std::string ImageSha256(std::span<const uint8_t> image);

}  // namespace cli
