// The library's message boxes (the lock question and a few short notes),
// shown through the job's handler, else the process-wide one, else the
// system's own answer for a program with nobody to ask.
#pragma once

#include <cstdint>

#include "lib/job_context.h"

namespace kelpie {

// Returns MessageBoxIdOk, MessageBoxIdYes or MessageBoxIdNo; blocks until answered.
int32_t ShowMessageBox(JobContext& job, const char16_t* text, uint32_t style);

}  // namespace kelpie
