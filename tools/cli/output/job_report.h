// What a dump or update leaves behind: the summary of passes and failures,
// the data a dump read, the exit status and the JSON document.
#pragma once

#include <string>
#include <vector>

#include "tools/cli/job/job_events.h"
#include "tools/cli/options/image_load.h"
#include "tools/cli/options/job_options.h"
#include "host/texts/result_text.h"
#include "tools/cli/output/console_view.h"
#include "tools/cli/output/event_stream.h"
#include "tools/cli/output/json.h"

namespace cli {

struct JobReport {
    std::string command;
    std::string part;
    std::vector<std::string> ports;
    uint32_t repeat = 1;
    std::vector<LoadRecord> loads;
    std::string imageJson;                         // empty for a dump
    std::vector<std::vector<PassResult>> results;  // per port, in the order of `ports`
    std::string recipeJson;                        // the recipe run, when one is
};

// The exit status of one pass.
int PassExitStatus(const PassResult& result);
// All ports together. A stop that ends a repetition "until stopped" is how
// such a run ends, not a failure, as long as the port passed at least once.
int ExitStatusOf(const JobReport& report);

// A pass as a run of the JSON document (and of the result event): its port,
// pass, code, name, text, seconds, exit status and what else it has.
json::Object RunJson(const std::string& port, const PassResult& result, kelpie::JobColumn column, int32_t language);

// Prints the summary (several passes or ports) and what a dump read, writes
// --output, prints the JSON document or the summary event; returns the exit
// status to end with.
int FinishReport(const JobReport& report, const JobOptions& options, int exitStatus, ConsoleView& view,
                 EventStream* events = nullptr);

}  // namespace cli
