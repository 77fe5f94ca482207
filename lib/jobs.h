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

// The rate a loader part's boot ROM listens at after every restart.
constexpr uint32_t kLoaderBootRomRate = 9600;
// Ping, raise the rate, download the loader: the start of every loader pass.
uint16_t LoaderStart(JobContext& job);

// The flash calls beside programming (their results in kelpie_api.h).
uint16_t VerifyFlashFlow(JobContext& job, const KelpieFlashRange* ranges, int32_t rangeCount, int32_t* differing);
uint16_t ReadFlashFlow(JobContext& job, uint32_t start, uint32_t count);
uint16_t EraseFlashFlow(JobContext& job, uint32_t start, uint32_t count);
// The boot ROM's erase of whole pages from address 0, after the handshake and its lock question.
uint16_t RomEraseFlow(JobContext& job, uint32_t pages);

// The lock question in the language of ".//Setting.ini"; true when answered Yes.
bool AskToLock(JobContext& job);

}  // namespace kelpie
