// Template 102: the main window's controls, places and styles.
#pragma once

#include "platform/ui/dialog_template.h"

namespace kelpie {

ui::DialogTemplate MainDialogTemplate();

}  // namespace kelpie
