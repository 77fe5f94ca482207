// The prompts' entry points, the same on every backend: on the UI thread, the
// tests' responder answers first; the backend shows a person only what nobody
// answered.
#include "platform/ui/prompts.h"

#include "platform/ui/prompt_answers.h"
#include "platform/ui/shown_prompts.h"
#include "platform/ui/types.h"
#include "platform/ui/ui_thread.h"

namespace ui {

int MessageBox(const std::u16string& text, uint32_t style, const std::u16string& caption, Dialog* owner) {
    int result = IDOK;
    CallOnUiThread([&] {
        const std::optional<int> answered = detail::AnsweredMessageBox(text, style, caption);
        const int answer = answered ? *answered : detail::ShowMessageBox(text, style, caption, owner);
        const bool yesNo = (style & 0x0F) == MB_YESNO;
        result = yesNo ? (answer == IDYES ? IDYES : IDNO) : IDOK;
    });
    return result;
}

std::optional<std::u16string> OpenFileDialog(const OpenFileRequest& request, Dialog* owner) {
    std::optional<std::u16string> result;
    CallOnUiThread([&] {
        if (auto answered = detail::AnsweredOpenFile(request))
            result = *answered;
        else
            result = detail::ShowOpenFileDialog(request, owner);
    });
    return result;
}

}  // namespace ui
