// -v: the library's steps as they happen, one line each; and always the step
// a call is in, for the record of a pass that was stopped. The library tells
// them on the thread that runs the call; the thread that watches the call
// takes them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "kelpie_api.h"

namespace cli {

// From now on -v's step lines are kept, in `language`.
void TellSteps(int32_t language);
// From now on the steps' names are kept too, in English as records keep
// them, for --events.
void NameSteps();

// The step lines of one request's calls while it lives (none unless TellSteps
// was called), and the last step told.
class StepLines {
public:
    explicit StepLines(const JobRequest* job);
    ~StepLines();
    StepLines(const StepLines&) = delete;
    StepLines& operator=(const StepLines&) = delete;

    // The lines kept since the last take, oldest first.
    std::vector<std::string> Take();
    // The names kept since the last take (none unless NameSteps was called).
    std::vector<std::string> TakeNames();
    // The step the call was in, in English as records keep it ("erase",
    // "block 12"); empty before the first.
    std::string LastStep() const;

private:
    static void OnStep(void* self, int32_t step, uint32_t value);

    const JobRequest* job_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::string> names_;
    std::atomic<uint64_t> last_{0};  // step << 32 | value
};

}  // namespace cli
