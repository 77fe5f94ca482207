#include "app/jobs/library_questions.h"

#include <string>

#include "app/jobs/ui_call.h"
#include "host/texts/added_text.h"
#include "kelpie_api.h"
#include "platform/ui/prompts.h"
#include "platform/ui/types.h"

namespace kelpie {

int32_t LibraryQuestions::Ask(void* self, const char16_t* text, uint32_t style) {
    auto* questions = static_cast<LibraryQuestions*>(self);
    const bool question = (style & 0x0F) == ui::MB_YESNO;
    if (question) {
        std::lock_guard lock(questions->mutex_);
        if (questions->decided_) return *questions->decided_ ? MessageBoxIdYes : MessageBoxIdNo;
        if (questions->remember_ && questions->answer_) return *questions->answer_ ? MessageBoxIdYes : MessageBoxIdNo;
    }
    // The library's one question is whether to lock the chip, which cannot be
    // undone here: No has the focus, so Enter or Space never locks.
    const uint32_t boxStyle =
        question ? (ui::MB_YESNO | ui::MB_DEFBUTTON2 | (style & ui::MB_ICONQUESTION)) : ui::MB_OK;
    std::u16string message = text ? std::u16string(text) : std::u16string();
    int answer = ui::IDNO;
    // The box is modal on the UI thread; this thread waits for the answer.
    questions->open_.store(true);
    OnUiThread([&] {
        // The library words its question after the Setting.ini of the current
        // folder; the operator reads the window's language (known here, on
        // the window's thread).
        for (int32_t language : {0, 1})
            if (message == AddedTextOf(added::LockQuestion, language))
                message = AddedTextOf(added::LockQuestion, questions->language_());
        answer = ui::MessageBox(message, boxStyle, {}, &questions->owner_);
    });
    questions->open_.store(false);
    if (!question) return MessageBoxIdOk;
    {
        std::lock_guard lock(questions->mutex_);
        if (questions->remember_) questions->answer_ = answer == ui::IDYES;
    }
    return answer == ui::IDYES ? MessageBoxIdYes : MessageBoxIdNo;
}

void LibraryQuestions::RememberAnswers(bool remember) {
    std::lock_guard lock(mutex_);
    remember_ = remember;
    answer_.reset();
}

void LibraryQuestions::AnswerLockQuestion(std::optional<bool> answer) {
    std::lock_guard lock(mutex_);
    decided_ = answer;
}

LibraryQuestions::LibraryQuestions(ui::Dialog& owner, std::function<int32_t()> language)
    : owner_(owner), language_(std::move(language)) {
    KelpieSetMessageBoxHandler(&LibraryQuestions::Ask, this);
}

LibraryQuestions::~LibraryQuestions() { KelpieSetMessageBoxHandler(nullptr, nullptr); }

}  // namespace kelpie
