// The boot ROM's commands that change the target. Each returns 0, 1 (the
// target refused), 2 (a write failed), 3 (the port went away while waiting
// for the reply) or 103 (stopped); none closes the link.
#pragma once

#include <cstdint>

#include "kelpie_api.h"
#include "lib/job_context.h"
#include "lib/program_tally.h"

namespace kelpie {

// Raises the link to baudRate (the job's, or the target's highest): frame,
// 600 ms, host rate change.
// 0; 2; a failed LinkSetBaud's code; 6 for a rate whose divisor the target
// cannot hold (0 among them), refused before anything is sent.
uint16_t RomSwitchBaud(JobContext& job, uint32_t baudRate);

// True when the target's baud timer can hold the divisor of this rate.
bool BaudDivisorFits(uint32_t clockHz, uint32_t clockMode, uint32_t baudRate);

// How far a rate may be off and a UART still read it. A 10-bit frame sampled
// in the middle of each bit reaches the stop bit's middle 9.5 bits after the
// start edge, so the two ends may differ by 0.5 / 9.5 = 5.3 % in all, less a
// sixteenth of a bit for finding the edge: 4.6 %, about 2.3 % for each end.
// The handshake's rate search keeps each end within 2 %.
constexpr float kRateTolerance = 0.02f;

// The rate the target's timer makes when asked for baudRate, as the switch
// frame sets it; 0 when the divisor does not fit. `within` tells whether it
// is within kRateTolerance of baudRate.
uint32_t BaudRateMade(uint32_t clockHz, uint32_t clockMode, uint32_t baudRate, bool* within);

// Builds the baud-switch frame for a clock and a rate.
void BuildBaudSwitchFrame(uint32_t clockHz, uint32_t clockDivider, const uint32_t* clockList, uint32_t clockMode,
                          uint32_t baudRate, uint8_t frame[8]);

// What RomAwaitAck returns when the port went away while it waited: no byte
// can come any more.
constexpr uint16_t kAckLinkGone = 0x100;

// Waits for the target's one-byte reply; 103 when a stop was requested,
// kAckLinkGone when the port went away, else the byte.
uint16_t RomAwaitAck(JobContext& job, uint32_t pauseMs);

uint16_t RomErase(JobContext& job);
// The erase of `pages` pages from address 0.
uint16_t RomErasePages(JobContext& job, uint32_t pages);
uint16_t RomResetConfig(JobContext& job);
uint16_t RomRelock(JobContext& job);
// Programs the job's image in 2048-byte blocks, each checked by the target.
// With tally->skipBlank, a block whose image bytes are all 0xFF and lie inside
// what RomErase erased is not sent; progress counts the blocks sent.
uint16_t RomProgram(JobContext& job, ProgramTally* tally = nullptr);

// Pages the erase command asks for.
uint32_t ErasePageCount(const JobRequest* job);
// Bytes from address 0 that the erase command leaves blank.
uint64_t ErasedBytes(const JobRequest* job);

}  // namespace kelpie
