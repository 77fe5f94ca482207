// The [Log] section of the Setting.ini this kelpie reads (posix/: where the
// settings of the shared core live; win32/: beside kelpie.exe).
#pragma once

#include "host/settings/settings_file.h"

namespace cli {

kelpie::LogSettings StationLogSettings();

}  // namespace cli
