/*
 * Holds the tests' responder behind a mutex, plus the button words, and builds a Prompt of the
 * right kind for each request. Each Answered function copies the responder, calls it outside the
 * lock and returns empty when none is set, so the caller falls back to the real box.
 */
#include "platform/ui/prompt_answers.h"

#include <mutex>
#include <utility>

#include "platform/ui/dialog.h"
#include "platform/ui/types.h"
#include "platform/ui/ui_thread.h"

namespace ui {
namespace {

std::mutex responderMutex;
PromptResponder responder;
ButtonTexts buttonTexts;  // read and written on the UI thread only

// A copy is returned so the responder runs without the lock held; with a non-recursive mutex, a
// responder that calls SetPromptResponder would otherwise deadlock.
PromptResponder CurrentResponder() {
    std::lock_guard lock(responderMutex);
    return responder;
}

}  // namespace

void SetPromptResponder(PromptResponder r) {
    std::lock_guard lock(responderMutex);
    responder = std::move(r);
}

bool HasPromptResponder() { return bool(CurrentResponder()); }

void SetButtonTexts(ButtonTexts texts) {
    CallOnUiThread([&] { buttonTexts = std::move(texts); });
}

namespace detail {

std::optional<int> AnsweredMessageBox(const std::u16string& text, uint32_t style, const std::u16string& caption) {
    const PromptResponder r = CurrentResponder();
    if (!r) return std::nullopt;
    Prompt p;
    p.kind = Prompt::Kind::MessageBox;
    p.text = text;
    p.caption = caption;
    p.style = style;
    const int answer = r(p).result;
    // Only the low four style bits choose the buttons; on a yes/no box any answer other than IDYES
    // counts as IDNO, and every other box answers IDOK.
    const bool yesNo = (style & 0x0F) == MB_YESNO;
    return yesNo ? (answer == IDYES ? IDYES : IDNO) : IDOK;
}

std::optional<std::optional<std::u16string>> AnsweredOpenFile(const OpenFileRequest& request) {
    const PromptResponder r = CurrentResponder();
    if (!r) return std::nullopt;
    Prompt p;
    p.kind = Prompt::Kind::OpenFile;
    p.openFile = request;
    return r(p).path;
}

const ButtonTexts& CurrentButtonTexts() { return buttonTexts; }

bool AnswerDialogPrompt(Dialog& dialog) {
    const PromptResponder r = CurrentResponder();
    if (!r) return false;
    Prompt p;
    p.kind = Prompt::Kind::Dialog;
    p.dialog = &dialog;
    p.caption = dialog.GetWindowText();
    r(p);
    return true;
}

}  // namespace detail
}  // namespace ui
