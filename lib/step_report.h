// The steps of a running call, told to the job's handler as each begins, or
// to the process-wide one for a job that set none.
#pragma once

#include <cstdint>

#include "lib/job_context.h"

namespace kelpie {

void ReportStep(JobContext& job, int32_t step, uint32_t value = 0);

}  // namespace kelpie
