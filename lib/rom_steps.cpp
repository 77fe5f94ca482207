#include "lib/rom_steps.h"

#include "lib/boot_protocol.h"
#include "lib/job_cells.h"
#include "lib/link.h"
#include "lib/part_catalogue.h"
#include "lib/step_codes.h"

namespace kelpie {
namespace {

// Sends a frame and turns the reply into 0 (0x00), 1 (anything else) or 103.
uint16_t CommandWithReply(JobContext& job, uint8_t command, const uint8_t parameters[5], uint32_t pauseMs) {
    // Every command that waits for a reply changes the chip (erase, reset
    // configuration, lock): a stop seen before it sends nothing.
    if (StopRequested(job.request)) return StepStopped;
    if (SendCommandFrame(job, command, parameters) != StepDone) return StepWriteFailed;
    const uint16_t reply = RomAwaitAck(job, pauseMs);
    if (reply == StepStopped) return StepStopped;
    if (reply == kAckLinkGone) return StepReadFailed;
    return reply == 0x00 ? StepDone : StepTargetRefused;
}

}  // namespace

uint16_t RomAwaitAck(JobContext& job, uint32_t pauseMs) {
    uint8_t reply = 0xFF;
    bool arrived = false;
    while (!StopRequested(job.request) && !arrived) {
        if (LinkRead(job.link, &reply, 1) == StepDone) {
            arrived = true;
        } else if (LinkGone(job.link)) {
            return kAckLinkGone;
        } else if (pauseMs != 0) {
            // The pause between attempts; a reply that comes meanwhile ends it at once.
            LinkPause(job.link, pauseMs);
        }
    }
    return StopRequested(job.request) ? uint16_t(StepStopped) : uint16_t(reply);
}

uint32_t ErasePageCount(const JobRequest* job) {
    const PartRecord* row = CatalogueRow(job->partIndex);
    if (!row || row->pageSize == 0) return 0;
    const uint32_t page = row->pageSize;
    const uint32_t bytes = (job->modeFlags & ModeEraseByFileSize) ? uint32_t(job->bufferSize) : row->flashSize;
    return uint32_t((uint64_t(bytes) + page - 1) / page);  // a partial page is a whole page
}

uint64_t ErasedBytes(const JobRequest* job) {
    const PartRecord* row = CatalogueRow(job->partIndex);
    return row ? uint64_t(ErasePageCount(job)) * row->pageSize : 0;
}

uint16_t RomErase(JobContext& job) { return RomErasePages(job, ErasePageCount(job.request)); }

uint16_t RomErasePages(JobContext& job, uint32_t pages) {
    const uint8_t parameters[5] = {uint8_t(pages & 0xFF), uint8_t((pages >> 8) & 0xFF), 0, 0, 0};
    return CommandWithReply(job, CmdErase, parameters, 40);
}

uint16_t RomResetConfig(JobContext& job) {
    const uint8_t resetByte = (job.request->modeFlags & ModeExternalRstnColdReset) ? 0x80 : 0x00;
    const uint8_t parameters[5] = {resetByte, 0, 0, 0, 0};
    return CommandWithReply(job, CmdResetConfig, parameters, 0);
}

uint16_t RomRelock(JobContext& job) {
    const uint8_t parameters[5] = {0, 0, 0, 0, 0};
    return CommandWithReply(job, CmdLock, parameters, 0);
}

}  // namespace kelpie
