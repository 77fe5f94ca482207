// The boot ROM's side of the conversation as the host speaks it: the
// handshake, the 8-byte command frame, the finish bytes.
#pragma once

#include <cstdint>

#include "kelpie_api.h"
#include "lib/job_context.h"

namespace kelpie {

// Boot-ROM command codes.
enum BootCommand : uint8_t {
    CmdBaudSwitch = 0x00,
    CmdErase = 0x01,
    CmdProgram = 0x02,
    CmdLock = 0x03,
    CmdInfoRead = 0x04,
    CmdResetConfig = 0x05,
};

// 0x5A, command, five parameter bytes, 0x69.
void BuildCommandFrame(uint8_t command, const uint8_t parameters[5], uint8_t frame[8]);
// Builds and sends a frame in one write: 0, or 2 when the write failed.
uint16_t SendCommandFrame(JobContext& job, uint8_t command, const uint8_t parameters[5]);

// Opens the link at the job's checkRate, syncs with the target and reads who
// it is into job.identity. 0; 10 (protection bit clear); 2, 3, 8; 103 stopped.
uint16_t BootHandshake(JobContext& job);

// The highest rate of the link's rate list the target's serial unit makes
// within 2 %, or 0 when none does.
uint32_t SearchMaxBaud(uint32_t clockHz, uint32_t clockMode, int32_t linkKind);

// The clock a sync measurement stands for at the handshake rate.
uint32_t ClockFromMeasurement(uint32_t m, uint32_t checkRate);

// Ends the exchange (0xFF 0xFF) and closes the link. 0; 2 write failed (link left open); 9 close failed.
uint16_t BootFinish(JobContext& job);

}  // namespace kelpie
