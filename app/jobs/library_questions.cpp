#include "app/jobs/library_questions.h"

#include <string>

#include "app/jobs/ui_call.h"
#include "kelpie_api.h"
#include "platform/ui/prompts.h"
#include "platform/ui/types.h"

namespace kelpie {
namespace {

int32_t AskOnScreen(void* context, const char16_t* text, uint32_t style) {
    auto* owner = static_cast<ui::Dialog*>(context);
    const bool question = (style & 0x0F) == ui::MB_YESNO;
    // The library's one question is whether to lock the chip, which cannot be
    // undone here: No has the focus, so Enter or Space never locks.
    const uint32_t boxStyle =
        question ? (ui::MB_YESNO | ui::MB_DEFBUTTON2 | (style & ui::MB_ICONQUESTION)) : ui::MB_OK;
    const std::u16string message = text ? std::u16string(text) : std::u16string();
    int answer = ui::IDNO;
    // The box is modal on the UI thread; this thread waits for the answer.
    OnUiThread([&] { answer = ui::MessageBox(message, boxStyle, {}, owner); });
    if (!question) return MessageBoxIdOk;
    return answer == ui::IDYES ? MessageBoxIdYes : MessageBoxIdNo;
}

}  // namespace

LibraryQuestions::LibraryQuestions(ui::Dialog& owner) : owner_(owner) {
    KelpieSetMessageBoxHandler(&AskOnScreen, &owner_);
}

LibraryQuestions::~LibraryQuestions() { KelpieSetMessageBoxHandler(nullptr, nullptr); }

}  // namespace kelpie
