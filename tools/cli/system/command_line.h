// The command line's arguments as UTF-8, whatever the system hands main().
#pragma once

#include <string>
#include <vector>

namespace cli {

// On Linux argv as it is; on Windows the UTF-16 command line (main's argv
// there is in the ANSI code page, which cannot hold every file name).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace cli
