#include "tools/cli/system/console.h"

namespace cli {

// A terminal takes UTF-8 bytes as they are.
bool WriteToConsole(FILE*, std::string_view) { return false; }

}  // namespace cli
