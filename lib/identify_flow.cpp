// KelpieIdentify: find the target and read who it is, changing nothing. The
// boot ROM's session ends with the finish bytes, as a dump's does.
#include <algorithm>

#include "lib/boot_protocol.h"
#include "lib/job_registry.h"
#include "lib/jobs.h"
#include "lib/link.h"
#include "lib/loader_protocol.h"
#include "lib/part_catalogue.h"
#include "lib/step_codes.h"
#include "lib/step_report.h"

namespace kelpie {
namespace {

// The fastest clock the part runs at, or any boot-ROM part when none is named.
uint32_t FastestClock(const PartRecord* row) {
    uint32_t fastest = 0;
    for (int32_t i = 0; i < kPartCount; ++i) {
        const PartRecord& r = row ? *row : kPartCatalogue[i];
        if (r.clockList) fastest = std::max(fastest, r.clockList[0]);
        if (row) break;
    }
    return fastest;
}

// A UART samples each bit 16 times: a rate above a sixteenth of the fastest
// clock cannot be heard by any part, and whatever answers it is not one.
bool RateNoPartHears(const PartRecord* row, int32_t checkRate) {
    return int64_t(checkRate) * 16 > int64_t(FastestClock(row));
}

// A measured clock well above any the part runs at is noise taken for an
// answer (the measurement scales with the rate asked); a crystal is never
// 25 % off.
bool ClockNoPartRuns(const PartRecord* row, uint32_t clockHz) {
    return uint64_t(clockHz) * 4 > uint64_t(FastestClock(row)) * 5;
}

}  // namespace

uint16_t IdentifyFlow(JobContext& job) {
    const PartRecord* row = CatalogueRow(job.request->partIndex);
    // -1 asks who answers, whatever part it is; any other index names a part,
    // and one the catalogue does not have can never be the one answering.
    if (!row && job.request->partIndex != -1) return ResultDeviceId;
    if (row && row->updatePath == kUpdatePathLoader) {
        // Its boot ROM answers framed requests at its own rate; a ping is all it takes.
        if (LinkOpen(job.link, 500, kLoaderBootRomRate) != StepDone) return ResultNoDevice;
        ReportStep(job, KelpieStepHandshake);
        const uint16_t ping = LoaderPing(job);  // closes the link when it fails
        if (ping != ResultPass) return ping;
        NoteLoaderIdentity(job);
        return LinkClose(job.link) != StepDone ? uint16_t(ResultCloseFailed) : uint16_t(ResultPass);
    }
    if (job.request->checkRate > 0 && RateNoPartHears(row, job.request->checkRate)) return ResultNoDevice;
    ReportStep(job, KelpieStepHandshake);
    const uint16_t handshake = BootHandshake(job);
    if (handshake == StepStopped) {
        BootFinish(job);
        return ResultStopped;
    }
    if (handshake != StepDone && handshake != StepUnlocked)
        return LinkClose(job.link) != StepDone ? uint16_t(ResultCloseFailed) : uint16_t(ResultNoDevice);
    if (ClockNoPartRuns(row, job.identity.clockHz)) {
        ForgetIdentity(job);
        BootFinish(job);
        return ResultNoDevice;
    }
    switch (BootFinish(job)) {
        case StepDone: return ResultPass;
        case StepCloseFailed: return ResultCloseFailed;
        default: return ResultNoDevice;  // the finish bytes did not go out: the port failed
    }
}

}  // namespace kelpie
