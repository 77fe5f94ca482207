// The two long jobs behind DumpInfo and UpdateMCU, and their steps.
#pragma once

#include <cstdint>

#include "kelpie_api.h"
#include "lib/program_tally.h"

namespace kelpie {

// Copies the job's link kind (and port) into the link state.
void TakeLink(const JobRequest* job);

uint16_t DumpInfoFlow(JobRequest* job);
uint16_t InfoRead(JobRequest* job);

// verify: check the image in flash after programming where the target can tell.
// tally: whether blank blocks may stay unsent, and how many were sent and skipped.
uint16_t UpdateFlow(JobRequest* job, bool verify = false, ProgramTally* tally = nullptr);
// Finds the target and reads who it is; changes nothing on it.
uint16_t IdentifyFlow(JobRequest* job);
// The update through a loader placed in the target's RAM.
uint16_t LoaderUpdate(JobRequest* job, bool verify, ProgramTally* tally = nullptr);

// The lock question in the language of ".//Setting.ini"; true when answered Yes.
bool AskToLock();

}  // namespace kelpie
