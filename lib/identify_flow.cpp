// KelpieIdentify: find the target and read who it is, changing nothing. The
// boot ROM's session ends with the finish bytes, as a dump's does.
#include "lib/boot_protocol.h"
#include "lib/job_registry.h"
#include "lib/jobs.h"
#include "lib/link.h"
#include "lib/loader_protocol.h"
#include "lib/part_catalogue.h"
#include "lib/step_codes.h"
#include "lib/step_report.h"

namespace kelpie {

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
    ReportStep(job, KelpieStepHandshake);
    const uint16_t handshake = BootHandshake(job);
    if (handshake == StepStopped) {
        BootFinish(job);
        return ResultStopped;
    }
    if (handshake != StepDone && handshake != StepUnlocked)
        return LinkClose(job.link) != StepDone ? uint16_t(ResultCloseFailed) : uint16_t(ResultNoDevice);
    switch (BootFinish(job)) {
        case StepDone: return ResultPass;
        case StepCloseFailed: return ResultCloseFailed;
        default: return ResultNoDevice;  // the finish bytes did not go out: the port failed
    }
}

}  // namespace kelpie
