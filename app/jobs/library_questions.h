// The library's questions (the lock question, the short notes of a failed
// option-word write) as modal message boxes of a window. The library asks
// from a job's inner thread; the box shows on the UI thread and that thread
// waits for the answer.
#pragma once

#include "platform/ui/dialog.h"

namespace kelpie {

class LibraryQuestions {
public:
    // Installs the library's message-box handler for boxes owned by `owner`.
    explicit LibraryQuestions(ui::Dialog& owner);
    // Takes the handler away again.
    ~LibraryQuestions();
    LibraryQuestions(const LibraryQuestions&) = delete;
    LibraryQuestions& operator=(const LibraryQuestions&) = delete;

private:
    ui::Dialog& owner_;
};

}  // namespace kelpie
