// -v: the library's steps as they happen, one line each. The library tells
// them on the thread that runs the call; the thread that watches the call
// takes them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "kelpie_api.h"

namespace cli {

// From now on -v's step lines are kept, in `language`.
void TellSteps(int32_t language);

// The step lines of one request's calls while it lives (none unless TellSteps
// was called).
class StepLines {
public:
    explicit StepLines(const JobRequest* job);
    ~StepLines();
    StepLines(const StepLines&) = delete;
    StepLines& operator=(const StepLines&) = delete;

    // The lines kept since the last take, oldest first.
    std::vector<std::string> Take();

private:
    static void OnStep(void* self, int32_t step, uint32_t value);

    const JobRequest* job_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace cli
