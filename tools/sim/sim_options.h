// kelpie-sim's command line, turned into a target configuration.
#pragma once

#include <string>
#include <vector>

#include "tools/sim/target_config.h"

namespace sim {

struct SimOptions {
    TargetConfig config;
    std::string saveFlash;  // the flash written here each time a host finishes with the board
    bool verbose = false;
    bool help = false;
};

// False with a sentence in `error` when an option is unknown or malformed.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error);
const char* SimUsage();

}  // namespace sim
