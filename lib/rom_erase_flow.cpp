// The boot ROM's erase on its own: the handshake with its lock question and
// the identity checks as an update has them, the rate switch, the erase, the
// finish bytes.
#include "lib/boot_protocol.h"
#include "lib/job_cells.h"
#include "lib/jobs.h"
#include "lib/link.h"
#include "lib/part_catalogue.h"
#include "lib/rom_steps.h"
#include "lib/step_codes.h"
#include "lib/step_report.h"

namespace kelpie {

// Erases exactly `pages` pages from address 0 as the caller gives them. It returns a Result code,
// not a step code.
uint16_t RomEraseFlow(JobContext& job, uint32_t pages) {
    const JobRequest* request = job.request;
    const DeviceIdentity& target = job.identity;
    const PartRecord* row = CatalogueRow(request->partIndex);
    if (!row) return ResultDeviceId;

    // Sends the finish bytes before returning; used only once the handshake has succeeded.
    auto finish = [&](uint16_t result) {
        BootFinish(job);
        return result;
    };
    ReportStep(job, KelpieStepHandshake);
    uint16_t r = BootHandshake(job);
    // When the target is unlocked and the user agrees, it is relocked, the link is closed and the
    // handshake runs again. If the user declines, the loop ends and the erase goes ahead on the
    // unlocked target.
    while (r != StepDone) {
        if (r == StepUnlocked) {
            if (!AskToLock(job)) break;
            ReportStep(job, KelpieStepLock);
            if (RomRelock(job) != StepDone) return finish(ResultLockFailed);
            // A failed close returns at once, without the finish bytes.
            if (LinkClose(job.link) != StepDone) return ResultCloseFailed;
            ReportStep(job, KelpieStepHandshake);
            r = BootHandshake(job);
            continue;
        }
        // Any handshake code other than a stop counts as no device; the link is closed without
        // finish bytes.
        const uint16_t failed = r == StepStopped ? ResultStopped : ResultNoDevice;
        return LinkClose(job.link) != StepDone ? uint16_t(ResultCloseFailed) : failed;
    }

    if (target.customerId != 5) return finish(ResultCustomerId);
    if (target.deviceId != uint16_t(row->deviceId)) return finish(ResultDeviceId);
    // A requested rate of 0 takes the target's highest; with a maxBaud of 115200 the switch goes
    // to 115200.
    const uint32_t rate = request->baudRate == 0 ? target.maxBaud : uint32_t(request->baudRate);
    if (target.maxBaud < rate || rate == 0) return finish(ResultBaudTooHigh);
    bool within = false;
    // Only `within` is used; the rate made is ignored.
    BaudRateMade(target.clockHz, row->clockMode, rate, &within);
    if ((request->modeFlags & ModeRefuseInexactRate) && !within) return finish(ResultBaudTooHigh);
    if (StopRequested(request)) return finish(ResultStopped);
    ReportStep(job, KelpieStepRate, rate);
    if (RomSwitchBaud(job, rate) != StepDone) return finish(ResultSyncFailed);
    ReportStep(job, KelpieStepErase);
    const uint16_t erased = RomErasePages(job, pages);
    // Progress ends at 100 whatever the erase returned.
    StoreProgress(request, 100);
    return finish(erased == StepDone ? ResultPass : erased == StepStopped ? ResultStopped : ResultEraseFailed);
}

}  // namespace kelpie
