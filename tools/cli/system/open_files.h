// Room for many ports' files in one process: each port holds its device, the
// pipes its waits are woken through and its connection to the log.
#pragma once

#include <cstddef>

namespace cli {

// Raises this process's limit of open files, as far as the system lets it,
// when `ports` ports may need more than the limit allows. Nothing where
// there is no such limit.
void AllowManyOpenFiles(size_t ports);

}  // namespace cli
