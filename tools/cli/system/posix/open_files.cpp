#include "tools/cli/system/open_files.h"

#include <sys/resource.h>

namespace cli {

void AllowManyOpenFiles(size_t ports) {
    // A device, two wake-up pipes and a log with its two side files each,
    // and room for the rest of the process.
    const rlim_t wanted = rlim_t(ports) * 8 + 64;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted) return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= wanted ? wanted : limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace cli
