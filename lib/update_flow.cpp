// UpdateMCU: handshake, the lock question, the identity and speed checks,
// then the programming steps in a fixed order; the first failure decides.
#include "lib/boot_protocol.h"
#include "lib/device_identity.h"
#include "lib/jobs.h"
#include "lib/link.h"
#include "lib/part_catalogue.h"
#include "lib/rom_steps.h"
#include "lib/step_report.h"
#include "lib/step_codes.h"

namespace kelpie {
namespace {

// After a failed handshake the link is closed without the finish bytes.
uint16_t CloseAfterHandshake(uint16_t result) {
    return LinkClose() != StepDone ? uint16_t(ResultCloseFailed) : result;
}

uint16_t FinishWith(uint16_t result) {
    BootFinish();
    return result;
}

}  // namespace

uint16_t UpdateFlow(JobRequest* job, bool verify, ProgramTally* tally) {
    const PartRecord* row = CatalogueRow(job->partIndex);
    if (!row) return ResultDeviceId;  // no part chosen: no target can be the right one
    if (row->updatePath == kUpdatePathLoader) return LoaderUpdate(job, verify, tally);
    if (job->bufferSize < 0 || (job->bufferSize > 0 && !job->buffer)) return ResultProgramFailed;

    ReportStep(KelpieStepHandshake);
    uint16_t r = BootHandshake(job);
    while (r != StepDone) {
        if (r == StepUnlocked) {
            if (!AskToLock()) break;  // the target stays unlocked and is programmed
            ReportStep(KelpieStepLock);
            if (RomRelock(job) != StepDone) return FinishWith(ResultLockFailed);
            if (LinkClose() != StepDone) return ResultCloseFailed;
            ReportStep(KelpieStepHandshake);
            r = BootHandshake(job);
            continue;
        }
        return CloseAfterHandshake(r == StepStopped ? ResultStopped : ResultNoDevice);
    }

    if (deviceIdentity.customerId != 5) return FinishWith(ResultCustomerId);
    if (deviceIdentity.deviceId != uint16_t(row->deviceId)) return FinishWith(ResultDeviceId);
    // A rate of 0 asks for the highest the target makes, as the handshake found it.
    const uint32_t rate = job->baudRate == 0 ? deviceIdentity.maxBaud : uint32_t(job->baudRate);
    if (deviceIdentity.maxBaud < rate || rate == 0) return FinishWith(ResultBaudTooHigh);
    // A rate the clock makes too far off would garble every frame after the switch.
    bool within = false;
    BaudRateMade(deviceIdentity.clockHz, row->clockMode, rate, &within);
    if ((job->modeFlags & ModeRefuseInexactRate) && !within) return FinishWith(ResultBaudTooHigh);
    ReportStep(KelpieStepRate, rate);
    if (RomSwitchBaud(job, rate) != StepDone) return FinishWith(ResultSyncFailed);
    ReportStep(KelpieStepErase);
    if (RomErase(job) != StepDone) return FinishWith(ResultEraseFailed);
    if (deviceIdentity.bootVersion >= 0x0102) {
        ReportStep(KelpieStepResetConfig);
        if (RomResetConfig(job) != StepDone) return FinishWith(ResultRegisterFailed);
    }
    const uint16_t p = RomProgram(job, tally);
    BootFinish();
    return p == StepDone ? ResultPass : p == StepStopped ? ResultStopped : ResultProgramFailed;
}

}  // namespace kelpie
