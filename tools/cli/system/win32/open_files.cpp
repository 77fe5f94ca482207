#include "tools/cli/system/open_files.h"

namespace cli {

// Devices and events are handles here, which have no small limit.
void AllowManyOpenFiles(size_t) {}

// Files are handles here, never numbered into a missing standard stream.
void ReserveStandardStreams() {}

}  // namespace cli
