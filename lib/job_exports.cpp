// DumpInfo and UpdateMCU: the C entry points of the two long jobs.
#include <cstddef>

#include "kelpie_api.h"
#include "lib/job_notes.h"
#include "lib/jobs.h"
#include "lib/link.h"

namespace kelpie {

void TakeLink(const JobRequest* job) {
    switch (job->linkKind) {
        case LinkCom:
            linkState.kind = LinkCom;
            linkState.comHandle = job->comHandle;
            break;
        case LinkVB40: linkState.kind = LinkVB40; break;
        case LinkVB60: linkState.kind = LinkVB60; break;
        default: break;  // an unknown kind keeps the previous call's link
    }
}

}  // namespace kelpie

namespace {

// Runs one of the long jobs between the notes' start and end.
template <typename Flow>
int32_t RunJob(JobRequest* job, Flow flow) {
    if (!job) return ResultNoDevice;
    kelpie::NotesBegin(job);
    kelpie::TakeLink(job);
    const int32_t result = flow(job);
    kelpie::NotesEnd(job);
    return result;
}

}  // namespace

extern "C" KELPIE_EXPORT int32_t DumpInfo(JobRequest* job) { return RunJob(job, kelpie::DumpInfoFlow); }

extern "C" KELPIE_EXPORT int32_t UpdateMCU(JobRequest* job) {
    return RunJob(job, [](JobRequest* j) { return kelpie::UpdateFlow(j, false); });
}

extern "C" KELPIE_EXPORT int32_t KelpieIdentify(JobRequest* job) { return RunJob(job, kelpie::IdentifyFlow); }

extern "C" KELPIE_EXPORT int32_t KelpieUpdateVerified(JobRequest* job) {
    return RunJob(job, [](JobRequest* j) { return kelpie::UpdateFlow(j, true); });
}

extern "C" KELPIE_EXPORT int32_t KelpieUpdate(JobRequest* job, KelpieUpdateOptions* options) {
    constexpr uint32_t kKnownFlags = KelpieUpdateVerify | KelpieUpdateSkipBlank;
    constexpr uint32_t kFlagsEnd = offsetof(KelpieUpdateOptions, flags) + sizeof(uint32_t);
    if (!job) return ResultNoDevice;
    if (!options || options->size < kFlagsEnd || (options->flags & ~kKnownFlags)) return ResultProgramFailed;
    kelpie::ProgramTally tally;
    tally.skipBlank = (options->flags & KelpieUpdateSkipBlank) != 0;
    const bool verify = (options->flags & KelpieUpdateVerify) != 0;
    const int32_t result = RunJob(job, [&](JobRequest* j) { return kelpie::UpdateFlow(j, verify, &tally); });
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
    return kelpie::JobRunning(job) ? kelpie::LinkQuietMs() : 0;
}
