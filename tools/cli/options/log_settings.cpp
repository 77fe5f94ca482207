/*
 * Loads the [Log] settings from the Setting.ini located from the program's directory.
 */
#include "tools/cli/options/log_settings.h"

namespace cli {

kelpie::LogSettings StationLogSettings() {
    return kelpie::SettingsFile(kelpie::LocateSettingsFile(kelpie::ProgramDir())).Log();
}

}  // namespace cli
