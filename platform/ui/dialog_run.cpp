// How a dialog runs, the same on every backend: modal or not, with the tests'
// responder taking its turn inside the modal loop.
#include <memory>

#include "platform/ui/dialog.h"
#include "platform/ui/prompts.h"
#include "platform/ui/ui_thread.h"

namespace ui {

int Dialog::DoModal() {
    if (!CreateWindowAndInit(true)) return -1;
    ended_ = false;
    if (HasPromptResponder()) {
        // The test's answer runs inside the dialog's own loop, like a person would.
        std::weak_ptr<char> alive = AliveToken();
        PostToUiThread([this, alive] {
            if (alive.expired() || ended_) return;
            detail::AnswerDialogPrompt(*this);
            if (!alive.expired() && !ended_) EndDialog(IDCANCEL);
        });
    }
    if (!ended_) RunModalLoop();
    const int result = result_;
    Destroy();
    return result;
}

bool Dialog::Create() {
    if (!CreateWindowAndInit(false)) return false;
    ended_ = false;
    ShowModeless();
    return true;
}

}  // namespace ui
