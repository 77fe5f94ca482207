/*
 * Keeps the library's latest step report for one request block while the object lives, packing
 * step and value into a single atomic word so that Name never pairs one step with another step's
 * value.
 */
#include "app/jobs/pass_step.h"

#include "host/texts/result_names.h"

namespace kelpie {

PassStep::PassStep(const JobRequest* job) : job_(job) { KelpieSetJobStepHandler(job_, &PassStep::OnStep, this); }

PassStep::~PassStep() { KelpieSetJobStepHandler(job_, nullptr, nullptr); }

std::string PassStep::Name() const {
    const uint64_t last = last_.load();
    return StepRecordName(int32_t(last >> 32), uint32_t(last));
}

void PassStep::OnStep(void* self, int32_t step, uint32_t value) {
    // Step 3 with value 12 is stored as (3 << 32) | 12; the cast through uint32_t keeps a negative
    // step's sign bits out of value.
    static_cast<PassStep*>(self)->last_.store(uint64_t(uint32_t(step)) << 32 | value);
}

}  // namespace kelpie
