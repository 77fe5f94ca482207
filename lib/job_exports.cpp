// The C entry points of the long jobs. Each call runs in the context of its
// request: calls of different requests run at once on different threads.
#include <cstddef>
#include <memory>

#include "kelpie_api.h"
#include "lib/job_registry.h"
#include "lib/jobs.h"
#include "lib/link.h"
#include "lib/link_claims.h"

namespace kelpie {

void TakeLink(JobContext& job) {
    LinkState& link = job.link;
    switch (job.request->linkKind) {
        case LinkCom:
            link.kind = LinkCom;
            link.comHandle = job.request->comHandle;
            break;
        case LinkVB40: link.kind = LinkVB40; break;
        case LinkVB60: link.kind = LinkVB60; break;
        default: break;  // an unknown kind keeps this request's previous link (a COM port without one)
    }
}

}  // namespace kelpie

namespace {

// Runs one of the long jobs in its request's context. The same request
// running already, or a port or adapter that another running job holds,
// refuses the call before a byte is sent; so does a COM handle that is no
// serial device.
template <typename Flow>
int32_t RunJob(JobRequest* request, Flow flow) {
    if (!request) return ResultNoDevice;
    const std::shared_ptr<kelpie::JobContext> job = kelpie::BeginCall(request);
    if (!job) return ResultBusy;
    kelpie::TakeLink(*job);
    int32_t result = ResultBusy;
    // A file, a pipe or /dev/null would take sync bytes until the stop, or
    // spin on reads that never wait: the port did not open as a port.
    if (job->link.kind == LinkCom && !platform::SerialIsDevice(job->link.comHandle)) {
        result = ResultComOpenFailed;
    } else {
        const kelpie::LinkClaim claim(job->link);
        if (claim.Held()) result = flow(*job);
    }
    kelpie::EndCall(*job);
    return result;
}

}  // namespace

extern "C" KELPIE_EXPORT int32_t DumpInfo(JobRequest* job) { return RunJob(job, kelpie::DumpInfoFlow); }

extern "C" KELPIE_EXPORT int32_t UpdateMCU(JobRequest* job) {
    return RunJob(job, [](kelpie::JobContext& j) { return kelpie::UpdateFlow(j, false); });
}

extern "C" KELPIE_EXPORT int32_t KelpieIdentify(JobRequest* job) { return RunJob(job, kelpie::IdentifyFlow); }

extern "C" KELPIE_EXPORT int32_t KelpieUpdateVerified(JobRequest* job) {
    return RunJob(job, [](kelpie::JobContext& j) { return kelpie::UpdateFlow(j, true); });
}

extern "C" KELPIE_EXPORT int32_t KelpieUpdate(JobRequest* job, KelpieUpdateOptions* options) {
    constexpr uint32_t kKnownFlags = KelpieUpdateVerify | KelpieUpdateSkipBlank;
    constexpr uint32_t kFlagsEnd = offsetof(KelpieUpdateOptions, flags) + sizeof(uint32_t);
    if (!job) return ResultNoDevice;
    if (!options || options->size < kFlagsEnd || (options->flags & ~kKnownFlags)) return ResultProgramFailed;
    kelpie::ProgramTally tally;
    tally.skipBlank = (options->flags & KelpieUpdateSkipBlank) != 0;
    const bool verify = (options->flags & KelpieUpdateVerify) != 0;
    const int32_t result = RunJob(job, [&](kelpie::JobContext& j) { return kelpie::UpdateFlow(j, verify, &tally); });
    // Only the fields the caller's block holds.
    if (options->size >= offsetof(KelpieUpdateOptions, blocksSent) + sizeof(uint32_t))
        options->blocksSent = tally.sent;
    if (options->size >= offsetof(KelpieUpdateOptions, blocksSkipped) + sizeof(uint32_t))
        options->blocksSkipped = tally.skipped;
    return result;
}

extern "C" KELPIE_EXPORT int32_t KelpieGetIdentity(const JobRequest* job, KelpieIdentity* identity) {
    if (!identity) return 0;
    *identity = kelpie::NotesOf(job).identity;
    return identity->found;
}

extern "C" KELPIE_EXPORT int32_t KelpieLinkLost(const JobRequest* job) {
    return kelpie::NotesOf(job).linkLost ? 1 : 0;
}

extern "C" KELPIE_EXPORT uint32_t KelpieLinkQuietMs(const JobRequest* job) {
    const std::shared_ptr<kelpie::JobContext> context = kelpie::FindJob(job);
    return context && context->running.load() ? kelpie::LinkQuietMs(context->link) : 0;
}

extern "C" KELPIE_EXPORT int32_t KelpieVerifyFlash(JobRequest* job, const KelpieFlashRange* ranges, int32_t rangeCount,
                                                   int32_t* differing) {
    if (differing) *differing = -1;
    return RunJob(job, [&](kelpie::JobContext& j) { return kelpie::VerifyFlashFlow(j, ranges, rangeCount, differing); });
}

extern "C" KELPIE_EXPORT int32_t KelpieReadFlash(JobRequest* job, uint32_t start, uint32_t count) {
    return RunJob(job, [&](kelpie::JobContext& j) { return kelpie::ReadFlashFlow(j, start, count); });
}

extern "C" KELPIE_EXPORT int32_t KelpieEraseFlash(JobRequest* job, uint32_t start, uint32_t count) {
    return RunJob(job, [&](kelpie::JobContext& j) { return kelpie::EraseFlashFlow(j, start, count); });
}
