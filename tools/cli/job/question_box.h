// The library's message boxes, carried from the thread that runs the library
// to the thread that owns the terminal or the pipe. The library's thread
// waits for the answer, as it would for a modal box.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "kelpie_api.h"

namespace cli {

struct PendingBox {
    std::string text;
    bool question = false;  // Yes/No; otherwise a note with OK
};

class QuestionBox {
public:
    // Installs itself as the message-box handler of `job`'s calls; removes
    // itself when destroyed. `posted` runs on the library's thread as a box arrives.
    explicit QuestionBox(const JobRequest* job, std::function<void()> posted = {});
    ~QuestionBox();
    QuestionBox(const QuestionBox&) = delete;
    QuestionBox& operator=(const QuestionBox&) = delete;

    // The box waiting for an answer, if any (called by the owning thread).
    std::optional<PendingBox> Pending();
    void Answer(bool yes);

private:
    static int32_t Handle(void* self, const char16_t* text, uint32_t style);

    const JobRequest* job_;
    std::function<void()> posted_;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::optional<PendingBox> pending_;
    std::optional<bool> answer_;
};

}  // namespace cli
