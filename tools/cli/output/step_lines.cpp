/*
 * Gathers the library's step reports for one job request. The constructor registers OnStep as the
 * request's step handler, and the destructor removes it. OnStep runs on the thread that makes the
 * call and always packs the latest step into one atomic. Once the process-wide switches are on, it
 * also adds a translated line (TellSteps) and an English name (NameSteps) under the mutex. The
 * thread that watches the call empties both lists with Take and TakeNames.
 */
#include "tools/cli/output/step_lines.h"

#include <atomic>
#include <utility>

#include "host/texts/added_text.h"
#include "host/texts/result_names.h"

namespace cli {
namespace {

std::atomic<bool> telling{false};
std::atomic<bool> naming{false};
std::atomic<int32_t> stepLanguage{0};

// Rate, block and option-words steps put `value` into their text. A step number with no case here
// falls back to an untranslated "step N".
std::string StepText(int32_t step, uint32_t value, int32_t language) {
    using namespace kelpie;
    switch (step) {
        case KelpieStepHandshake: return AddedTextUtf8(added::StepHandshake, language);
        case KelpieStepRate: return AddedTextFill(added::StepRate, language, {std::to_string(value)});
        case KelpieStepErase: return AddedTextUtf8(added::StepErase, language);
        case KelpieStepResetConfig: return AddedTextUtf8(added::StepResetConfig, language);
        case KelpieStepBlock: return AddedTextFill(added::StepBlock, language, {std::to_string(value)});
        case KelpieStepVerify: return AddedTextUtf8(added::StepVerify, language);
        case KelpieStepOptionWords: return AddedTextFill(added::StepOptionWords, language, {std::to_string(value)});
        case KelpieStepLoader: return AddedTextUtf8(added::StepLoader, language);
        case KelpieStepLock: return AddedTextUtf8(added::StepLock, language);
        default: return "step " + std::to_string(step);
    }
}

}  // namespace

void TellSteps(int32_t language) {
    // The language is stored before the flag, so a handler that sees `telling` set also reads this
    // language.
    stepLanguage.store(language);
    telling.store(true);
}

void NameSteps() { naming.store(true); }

StepLines::StepLines(const JobRequest* job) : job_(job) { KelpieSetJobStepHandler(job_, &StepLines::OnStep, this); }

// The handler is removed here so the library cannot call OnStep with a pointer to a destroyed
// object.
StepLines::~StepLines() { KelpieSetJobStepHandler(job_, nullptr, nullptr); }

std::string StepLines::LastStep() const {
    // One load gives a step and value that belong together. The step is in the high 32 bits and
    // the value in the low ones: step 3 with value 12 is stored as (3 << 32) | 12.
    const uint64_t last = last_.load();
    return kelpie::StepRecordName(int32_t(last >> 32), uint32_t(last));
}

void StepLines::OnStep(void* self, int32_t step, uint32_t value) {
    auto* lines = static_cast<StepLines*>(self);
    // Casting to uint32_t first keeps a negative step from sign-extending over the value bits.
    lines->last_.store(uint64_t(uint32_t(step)) << 32 | value);
    if (naming.load()) {
        // The name is built before the lock is taken, so the lock is held only for the push.
        std::string name = kelpie::StepRecordName(step, value);
        std::lock_guard lock(lines->mutex_);
        lines->names_.push_back(std::move(name));
    }
    if (!telling.load()) return;
    std::string text = StepText(step, value, stepLanguage.load());
    std::lock_guard lock(lines->mutex_);
    lines->lines_.push_back(std::move(text));
}

std::vector<std::string> StepLines::Take() {
    std::lock_guard lock(mutex_);
    // The kept lines are handed back and an empty list is left behind, so each line is taken only
    // once.
    return std::exchange(lines_, {});
}

std::vector<std::string> StepLines::TakeNames() {
    std::lock_guard lock(mutex_);
    return std::exchange(names_, {});
}

}  // namespace cli
