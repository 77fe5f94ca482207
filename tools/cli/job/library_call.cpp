#include "tools/cli/job/library_call.h"

#include <atomic>
#include <thread>

#include "host/texts/added_text.h"
#include "platform/tick.h"
#include "tools/cli/job/question_box.h"
#include "tools/cli/output/identity_text.h"
#include "tools/cli/output/output_language.h"
#include "tools/cli/output/step_lines.h"
#include "tools/cli/system/input_wait.h"
#include "tools/cli/system/interrupts.h"

namespace cli {
namespace {

// The library asks its lock question in the language of the Setting.ini in
// the current folder; kelpie says every line in its own.
std::string InOutputLanguage(const std::string& question) {
    using namespace kelpie;
    for (int32_t language : {0, 1})
        if (question == AddedTextUtf8(added::LockQuestion, language))
            return AddedTextUtf8(added::LockQuestion, OutputLanguage());
    return question;
}

}  // namespace

int32_t CallLibrary(LibraryJob kind, JobRequest& job, bool stopIgnored, JobSink& sink, JobControl& control,
                    const CallLimits& limits, KelpieUpdateOptions* update, FlashCall* flash) {
    const bool updating = kind == LibraryJob::Update || kind == LibraryJob::UpdateVerified;
    if (update && updating && kind == LibraryJob::UpdateVerified) update->flags |= KelpieUpdateVerify;
    if (limits.timedOut) *limits.timedOut = false;
    if (limits.fellSilent) *limits.fellSilent = false;
    if (limits.stopAsked) *limits.stopAsked = false;
    const uint64_t giveUpAt = limits.waitMs ? platform::MonotonicMs() + limits.waitMs : 0;
    std::atomic_ref<int16_t>(*job.progress).store(-1);
    std::atomic_ref<int32_t>(*job.stopFlag).store(0);

    // The end of the call and the library's boxes cut the watcher's wait
    // short; between them it looks at the progress at the sink's pace.
    WakeableWait wait;
    QuestionBox box(&job, [&wait] { wait.Wake(); });
    StepLines steps(&job);
    control.Watch(&wait);
    std::atomic<bool> running{true};
    std::atomic<int32_t> result{0};
    std::thread inner;
    {
        SignalsBlocked blocked;  // the library's thread inherits the mask
        inner = std::thread([&] {
            FlashCall none;
            FlashCall& f = flash ? *flash : none;
            const int32_t r = kind == LibraryJob::Verify
                                  ? KelpieVerifyFlash(&job, f.ranges.data(), int32_t(f.ranges.size()), &f.differing)
                              : kind == LibraryJob::Read  ? KelpieReadFlash(&job, f.start, f.count)
                              : kind == LibraryJob::Erase ? KelpieEraseFlash(&job, f.start, f.count)
                              : kind == LibraryJob::Dump       ? DumpInfo(&job)
                              : kind == LibraryJob::Identify ? KelpieIdentify(&job)
                              : update && updating           ? KelpieUpdate(&job, update)
                              : kind == LibraryJob::UpdateVerified ? KelpieUpdateVerified(&job)
                                                                   : UpdateMCU(&job);
            result.store(r & 0xFFFF);
            running.store(false);
            wait.Wake();
        });
    }

    int16_t shown = -2;
    bool stopSent = false;
    // Said once this call has certainly begun (its first progress) or ended:
    // before that the request may still show the previous call's answer.
    bool identitySaid = false;
    auto sayIdentity = [&] {
        KelpieIdentity id{};
        if (identitySaid || !KelpieGetIdentity(&job, &id)) return;
        sink.Note(IdentityLine(id));
        if (kind != LibraryJob::Dump && kind != LibraryJob::Identify && job.baudRate == 0 && id.updatePath == 1 && id.maxBaud)
            sink.Note(kelpie::AddedTextFill(kelpie::added::BaudAuto, OutputLanguage(), {std::to_string(id.maxBaud)}));
        identitySaid = true;
    };
    bool asked = false;
    uint64_t lastQuestionAt = 0;  // the library waits for people, not for the board, meanwhile
    while (running.load()) {
        if (const auto pending = box.Pending()) {
            lastQuestionAt = platform::MonotonicMs();
            if (!pending->question) {
                sink.Note(pending->text);
                box.Answer(true);
            } else {
                std::optional<bool> answer;
                if (!asked) {
                    asked = true;
                    answer = control.Ask(InOutputLanguage(pending->text), sink);
                } else {
                    answer = control.TakeAnswer();
                }
                if (!answer && control.StopRequested()) answer = false;
                if (answer) {
                    box.Answer(*answer);
                    asked = false;
                }
            }
        }
        const int16_t progress = std::atomic_ref<int16_t>(*job.progress).load();
        if (progress != shown) {
            if (progress == -1) {
                sink.Waiting();
            } else if (progress >= 0 && progress <= 100) {
                sayIdentity();
                sink.Progress(progress);
            }
            shown = progress;
        }
        KelpieIdentity id{};
        // Nobody answered in time. The identity is this call's once the call
        // has run past the wait: a previous call's is cleared when this one starts.
        if (giveUpAt && !stopSent && platform::MonotonicMs() >= giveUpAt && !KelpieGetIdentity(&job, &id)) {
            std::atomic_ref<int32_t>(*job.stopFlag).store(1);
            if (limits.timedOut) *limits.timedOut = true;
            stopSent = true;
        }
        // A board that answered and then said nothing for the whole bound.
        if (limits.waitMs && !stopSent && KelpieGetIdentity(&job, &id) &&
            KelpieLinkQuietMs(&job) >= limits.waitMs && platform::MonotonicMs() - lastQuestionAt >= limits.waitMs) {
            std::atomic_ref<int32_t>(*job.stopFlag).store(1);
            if (limits.fellSilent) *limits.fellSilent = true;
            stopSent = true;
        }
        if (control.StopRequested() && !stopSent) {
            std::atomic_ref<int32_t>(*job.stopFlag).store(1);
            if (limits.stopAsked) *limits.stopAsked = true;
            sink.Stopping(stopIgnored);
            stopSent = true;
        }
        for (const std::string& step : steps.Take()) sink.Note(step);
        for (const std::string& name : steps.TakeNames()) sink.Step(name);
        sink.Tick();
        if (wait.Wait(control.Fd(), sink.ProgressPaceMs())) control.OnReadable();
    }
    inner.join();
    control.Watch(nullptr);
    for (const std::string& step : steps.Take()) sink.Note(step);
    for (const std::string& name : steps.TakeNames()) sink.Step(name);
    if (limits.lastStep) *limits.lastStep = steps.LastStep();
    sayIdentity();
    return result.load();
}

}  // namespace cli
