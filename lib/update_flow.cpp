// UpdateMCU: handshake, the lock question, the identity and speed checks,
// then the programming steps in a fixed order; the first failure decides.
#include "lib/boot_protocol.h"
#include "lib/job_cells.h"
#include "lib/jobs.h"
#include "lib/link.h"
#include "lib/part_catalogue.h"
#include "lib/rom_steps.h"
#include "lib/step_report.h"
#include "lib/step_codes.h"

namespace kelpie {
namespace {

// After a failed handshake the link is closed without the finish bytes.
uint16_t CloseAfterHandshake(JobContext& job, uint16_t result) {
    return LinkClose(job.link) != StepDone ? uint16_t(ResultCloseFailed) : result;
}

uint16_t FinishWith(JobContext& job, uint16_t result) {
    BootFinish(job);
    return result;
}

}  // namespace

uint16_t UpdateFlow(JobContext& job, bool verify, ProgramTally* tally) {
    const JobRequest* request = job.request;
    const DeviceIdentity& target = job.identity;
    const PartRecord* row = CatalogueRow(request->partIndex);
    if (!row) return ResultDeviceId;  // no part chosen: no target can be the right one
    // An image the flash cannot hold, or that is not there, fails as its
    // programming would, before the lock question and before a byte is sent.
    if (request->bufferSize < 0 || uint32_t(request->bufferSize) > row->flashSize ||
        (request->bufferSize > 0 && !request->buffer))
        return ResultProgramFailed;
    if (row->updatePath == kUpdatePathLoader) return LoaderUpdate(job, verify, tally);

    ReportStep(job, KelpieStepHandshake);
    uint16_t r = BootHandshake(job);
    while (r != StepDone) {
        if (r == StepUnlocked) {
            if (!AskToLock(job)) break;  // the target stays unlocked and is programmed
            ReportStep(job, KelpieStepLock);
            if (RomRelock(job) != StepDone) return FinishWith(job, ResultLockFailed);
            if (LinkClose(job.link) != StepDone) return ResultCloseFailed;
            ReportStep(job, KelpieStepHandshake);
            r = BootHandshake(job);
            continue;
        }
        return CloseAfterHandshake(job, r == StepStopped ? ResultStopped : ResultNoDevice);
    }

    if (target.customerId != 5) return FinishWith(job, ResultCustomerId);
    if (target.deviceId != uint16_t(row->deviceId)) return FinishWith(job, ResultDeviceId);
    // A rate of 0 asks for the highest the target makes, as the handshake found it.
    const uint32_t rate = request->baudRate == 0 ? target.maxBaud : uint32_t(request->baudRate);
    if (target.maxBaud < rate || rate == 0) return FinishWith(job, ResultBaudTooHigh);
    // A rate the clock makes too far off would garble every frame after the switch.
    bool within = false;
    BaudRateMade(target.clockHz, row->clockMode, rate, &within);
    if ((request->modeFlags & ModeRefuseInexactRate) && !within) return FinishWith(job, ResultBaudTooHigh);
    // A stop asked for by now (at the lock question, say) ends the job before
    // the rate switch: with the result a stop around the erase always had.
    if (StopRequested(request)) return FinishWith(job, ResultEraseFailed);
    ReportStep(job, KelpieStepRate, rate);
    if (RomSwitchBaud(job, rate) != StepDone) return FinishWith(job, ResultSyncFailed);
    ReportStep(job, KelpieStepErase);
    if (RomErase(job) != StepDone) return FinishWith(job, ResultEraseFailed);
    if (target.bootVersion >= 0x0102) {
        ReportStep(job, KelpieStepResetConfig);
        if (RomResetConfig(job) != StepDone) return FinishWith(job, ResultRegisterFailed);
    }
    const uint16_t p = RomProgram(job, tally);
    BootFinish(job);
    return p == StepDone ? ResultPass : p == StepStopped ? ResultStopped : ResultProgramFailed;
}

}  // namespace kelpie
