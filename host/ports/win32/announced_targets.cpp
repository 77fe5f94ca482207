// The virtual target runs on Linux only: on Windows nothing announces itself.
#include "host/ports/announced_targets.h"

namespace kelpie {

std::string AnnouncementFolder() { return ""; }

std::vector<AnnouncedTarget> ListAnnouncedTargets() { return {}; }

}  // namespace kelpie
