/*
 * Copies every argv entry, the program name included, into strings unchanged.
 */
#include "tools/cli/command_line.h"

namespace cli {

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace cli
