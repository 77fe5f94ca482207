#include "tools/cli/system/open_files.h"

namespace cli {

// Devices and events are handles here, which have no small limit.
void AllowManyOpenFiles(size_t) {}

}  // namespace cli
