// What both backends' prompts share: the tests' responder, which answers a
// prompt instead of the user, and the words the program puts on the buttons.
// The backend asks here first and shows the real box only when nobody answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/prompts.h"

namespace ui::detail {

// The responder's answer to a message box, as the box's result (IDYES or
// IDNO for a question, else IDOK); empty when there is no responder.
std::optional<int> AnsweredMessageBox(const std::u16string& text, uint32_t style, const std::u16string& caption);
// The responder's answer to an open-file dialog (the path, or empty for
// Cancel); empty when there is no responder.
std::optional<std::optional<std::u16string>> AnsweredOpenFile(const OpenFileRequest& request);
// The words for the buttons; read on the UI thread only.
const ButtonTexts& CurrentButtonTexts();

}  // namespace ui::detail
