// What each backend shows a person when no responder answers: the system's
// message box and open-file dialog. Called on the UI thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/prompts.h"

namespace ui::detail {

// The button pressed, as IDYES, IDNO or IDOK; on a question anything but
// IDYES counts as No.
int ShowMessageBox(const std::u16string& text, uint32_t style, const std::u16string& caption, Dialog* owner);
// The chosen file's path, or none when the user cancelled.
std::optional<std::u16string> ShowOpenFileDialog(const OpenFileRequest& request, Dialog* owner);

}  // namespace ui::detail
