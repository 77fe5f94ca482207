// DumpInfo and UpdateMCU: the C entry points of the two long jobs.
#include "kelpie_api.h"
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

extern "C" KELPIE_EXPORT int32_t DumpInfo(JobRequest* job) {
    if (!job) return ResultNoDevice;
    kelpie::TakeLink(job);
    return kelpie::DumpInfoFlow(job);
}

extern "C" KELPIE_EXPORT int32_t UpdateMCU(JobRequest* job) {
    if (!job) return ResultNoDevice;
    kelpie::TakeLink(job);
    return kelpie::UpdateFlow(job);
}
