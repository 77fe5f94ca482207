// The long jobs behind the exports, and their steps. Each runs on the
// caller's thread with the context of the caller's request.
#pragma once

#include <cstdint>

#include "kelpie_api.h"
#include "lib/job_context.h"
#include "lib/program_tally.h"

namespace kelpie {

// Copies the request's link kind (and port) into the job's link.
void TakeLink(JobContext& job);

uint16_t DumpInfoFlow(JobContext& job);
uint16_t InfoRead(JobContext& job);

// verify: check the image in flash after programming where the target can tell.
// tally: whether blank blocks may stay unsent, and how many were sent and skipped.
uint16_t UpdateFlow(JobContext& job, bool verify = false, ProgramTally* tally = nullptr);
// Finds the target and reads who it is; changes nothing on it.
uint16_t IdentifyFlow(JobContext& job);
// The update through a loader placed in the target's RAM.
uint16_t LoaderUpdate(JobContext& job, bool verify, ProgramTally* tally = nullptr);

// The lock question in the language of ".//Setting.ini"; true when answered Yes.
bool AskToLock(JobContext& job);

}  // namespace kelpie
