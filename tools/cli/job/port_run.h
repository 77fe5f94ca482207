// The passes of one job on one port: open the port, call the library once or
// repeatedly, close the port.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/cli/job/job_events.h"
#include "tools/cli/job/library_call.h"
#include "tools/cli/job/pass_log.h"
#include "tools/cli/job/port_kind.h"

namespace cli {

struct PortJob {
    LibraryJob kind = LibraryJob::Update;
    int32_t partIndex = -1;
    bool loaderPath = false;  // the part is programmed through its RAM loader
    int32_t checkRate = 115200;
    int32_t baudRate = 115200;
    int32_t options[8] = {};
    uint8_t modeFlags = 0;
    bool skipBlank = false;      // update: leave out blocks all 0xFF where the job erased
    std::vector<uint8_t> image;  // what an update programs
    uint32_t repeat = 1;         // 0: until stopped
    bool stopOnFail = false;
    uint32_t waitMs = 0;         // how long a pass looks for its board; 0: until stopped
    PassLogMaker makeLog;        // empty: passes leave no record
    FlashCall flash;             // verify, read, erase: what the call works on
};


std::vector<PassResult> RunPort(const PortJob& job, const std::string& port, JobSink& sink, JobControl& control);

// A result after which the next pass cannot go better: a stop, a link that
// failed, or a device that another port of the run holds.
bool EndsRepetition(int32_t code);

}  // namespace cli
