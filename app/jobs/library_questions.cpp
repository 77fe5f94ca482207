#include "app/jobs/library_questions.h"

#include <string>

#include "kelpie_api.h"
#include "platform/ui/prompts.h"
#include "platform/ui/types.h"

namespace kelpie {
namespace {

int32_t AskOnScreen(void* context, const char16_t* text, uint32_t style) {
    auto* owner = static_cast<ui::Dialog*>(context);
    const bool question = (style & 0x0F) == ui::MB_YESNO;
    const uint32_t boxStyle = question ? (ui::MB_YESNO | (style & ui::MB_ICONQUESTION)) : ui::MB_OK;
    const int answer = ui::MessageBox(text ? std::u16string(text) : std::u16string(), boxStyle, {}, owner);
    if (!question) return MessageBoxIdOk;
    return answer == ui::IDYES ? MessageBoxIdYes : MessageBoxIdNo;
}

}  // namespace

LibraryQuestions::LibraryQuestions(ui::Dialog& owner) : owner_(owner) {
    KelpieSetMessageBoxHandler(&AskOnScreen, &owner_);
}

LibraryQuestions::~LibraryQuestions() { KelpieSetMessageBoxHandler(nullptr, nullptr); }

}  // namespace kelpie
