/*
 * Hands back the process's arguments as received, program name included.
 */
#include "tools/cli/system/command_line.h"

namespace cli {

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace cli
