// The [Log] section of the Setting.ini this kelpie reads: the window's, found
// by the same rule (beside the program when that is the user's own folder).
#pragma once

#include "host/settings/settings_file.h"

namespace cli {

kelpie::LogSettings StationLogSettings();

}  // namespace cli
