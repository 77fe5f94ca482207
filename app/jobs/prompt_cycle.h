// The prompt that blinks in the message pane while the library waits for the
// target: shown for 300 ms, then taken away for 200 ms.
#pragma once

#include <cstdint>

#include "app/jobs/job_host.h"
#include "app/jobs/library_call.h"

namespace kelpie {

// "Finding Devices" for a part programmed through its RAM loader, otherwise
// "Please repower on DUT".
int32_t PromptEntry(const PartInfo* part);

// One blink, in the language of the moment. Ends as soon as the call ends; the
// prompt is off the pane whenever it returns. Runs on the job's worker.
void RunPromptCycle(JobHost& host, LibraryCall& call, int32_t promptEntry);

}  // namespace kelpie
