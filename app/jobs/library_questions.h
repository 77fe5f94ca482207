// The library's questions (the lock question, the short notes of a failed
// option-word write) as modal message boxes of a window. The library asks
// from a job's inner thread; the box shows on the UI thread and that thread
// waits for the answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/ui/dialog.h"

namespace kelpie {

class LibraryQuestions {
public:
    // Installs the library's message-box handler for boxes owned by `owner`;
    // the lock question is shown in the language `language` gives (asked on
    // the owner's thread).
    LibraryQuestions(ui::Dialog& owner, std::function<int32_t()> language);
    // Takes the handler away again.
    ~LibraryQuestions();
    LibraryQuestions(const LibraryQuestions&) = delete;
    LibraryQuestions& operator=(const LibraryQuestions&) = delete;

    // A box is on screen now (the pane then tells the operator nothing else to do).
    bool Open() const { return open_.load(); }
    // From on to off: the first answer to the lock question is the answer for
    // every later board, without a box (one Repeat Update run).
    void RememberAnswers(bool remember);
    // The lock question answered without a box (a recipe has decided it);
    // none: asked again.
    void AnswerLockQuestion(std::optional<bool> answer);

    // The library's handler.
    static int32_t Ask(void* self, const char16_t* text, uint32_t style);

private:
    ui::Dialog& owner_;
    std::function<int32_t()> language_;
    std::atomic<bool> open_{false};
    std::mutex mutex_;
    bool remember_ = false;
    std::optional<bool> answer_;  // while remembering
    std::optional<bool> decided_;
};

}  // namespace kelpie
