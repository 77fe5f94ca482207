#pragma once

#include "platform/ui/dialog_template.h"

namespace kelpie {

ui::DialogTemplate StationDialogTemplate();

}  // namespace kelpie
