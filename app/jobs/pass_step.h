// The step an update's call is in, as the library tells it, for the record
// of a pass its operator stopped. The job's step handler while it lives.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "kelpie_api.h"

namespace kelpie {

class PassStep {
public:
    explicit PassStep(const JobRequest* job);
    ~PassStep();
    PassStep(const PassStep&) = delete;
    PassStep& operator=(const PassStep&) = delete;

    // "erase", "block 12"; empty before the first step.
    std::string Name() const;

private:
    static void OnStep(void* self, int32_t step, uint32_t value);

    const JobRequest* job_;
    std::atomic<uint64_t> last_{0};  // step << 32 | value
};

}  // namespace kelpie
