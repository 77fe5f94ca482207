/*
 * Carries the library's message boxes from the library's thread to the owning thread. Handle
 * stores the box as pending and blocks until Answer records a reply, while the owning thread polls
 * Pending to show it. One mutex guards both the pending box and the answer.
 */
#include "tools/cli/job/question_box.h"

#include "kelpie_api.h"
#include "platform/utf.h"

namespace cli {

QuestionBox::QuestionBox(const JobRequest* job, std::function<void()> posted) : job_(job), posted_(std::move(posted)) {
    KelpieSetJobMessageBoxHandler(job_, &QuestionBox::Handle, this);
}

QuestionBox::~QuestionBox() { KelpieSetJobMessageBoxHandler(job_, nullptr, nullptr); }

int32_t QuestionBox::Handle(void* self, const char16_t* text, uint32_t style) {
    auto* box = static_cast<QuestionBox*>(self);
    const bool question = (style & 0x0F) == 0x04;
    std::unique_lock lock(box->mutex_);
    // Cleared before the box is posted, so a reply left over from an earlier box cannot end the
    // wait below.
    box->answer_.reset();
    box->pending_ = PendingBox{platform::Utf16ToUtf8(text ? text : u""), question};
    if (box->posted_) box->posted_();
    box->answered_.wait(lock, [box] { return box->answer_.has_value(); });
    const bool yes = *box->answer_;
    box->pending_.reset();
    box->answer_.reset();
    if (!question) return MessageBoxIdOk;
    return yes ? MessageBoxIdYes : MessageBoxIdNo;
}

std::optional<PendingBox> QuestionBox::Pending() {
    std::lock_guard lock(mutex_);
    if (answer_) return std::nullopt;  // answered, the library has not taken it yet
    return pending_;
}

void QuestionBox::Answer(bool yes) {
    {
        std::lock_guard lock(mutex_);
        if (!pending_) return;
        answer_ = yes;
    }
    answered_.notify_all();
}

}  // namespace cli
