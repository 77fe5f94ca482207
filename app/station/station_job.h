// What every socket of a station run programs, taken from the main window
// when the run starts: later changes there reach the next run only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/jobs/job_host.h"
#include "kelpie_api.h"

namespace kelpie {

struct StationJob {
    const PartInfo* part = nullptr;
    int32_t partIndex = -1;
    int32_t options[8] = {};
    uint8_t modeFlags = 0;
    int32_t checkRate = 0;
    int32_t baudRate = 0;
    std::vector<uint8_t> image;
    std::vector<std::string> files;
    RecipeStamp recipe;
    // The operator's answer to the lock question, given once for the run.
    bool lock = false;
    // With repetition each socket starts its next pass when its passed board
    // is swapped for a new one; without it each socket programs one board.
    bool repeat = false;
    // Where each board's record goes (any thread); empty: none is kept.
    std::function<std::string(const JobPassFacts&)> beginRecord;
    std::function<void(const JobPassFacts&)> keepRecord;
};

}  // namespace kelpie
