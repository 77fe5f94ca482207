/*
 * Collects the library's step reports as translated text lines. TellSteps fixes the language and
 * registers OnStep, which formats each step and appends it under the mutex. TakeStepLines swaps
 * the whole list out, so each line is handed over once.
 */
#include "tools/cli/step_lines.h"

#include <mutex>
#include <utility>

#include "host/texts/added_text.h"
#include "kelpie_api.h"

namespace cli {
namespace {

std::mutex linesMutex;
std::vector<std::string> lines;
int32_t stepLanguage = 0;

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
        // Unknown step numbers still show, e.g. step 42 as "step 42".
        default: return "step " + std::to_string(step);
    }
}

void OnStep(void*, int32_t step, uint32_t value) {
    // The text is built before the lock is taken, so formatting never holds up TakeStepLines.
    std::string text = StepText(step, value, stepLanguage);
    std::lock_guard lock(linesMutex);
    lines.push_back(std::move(text));
}

}  // namespace

void TellSteps(int32_t language) {
    // Set before the handler is registered, so the first step already uses this language.
    stepLanguage = language;
    KelpieSetStepHandler(&OnStep, nullptr);
}

std::vector<std::string> TakeStepLines() {
    std::lock_guard lock(linesMutex);
    return std::exchange(lines, {});
}

}  // namespace cli
