// Verify, read and erase: the flash calls beside programming. A loader part
// gets one loader session each (start, ask, work, restart); a boot-ROM part
// erases through its ROM and has no read-back.
#include <algorithm>

#include "kelpie_api.h"
#include "lib/job_cells.h"
#include "lib/jobs.h"
#include "lib/link.h"
#include "lib/loader_flash_commands.h"
#include "lib/loader_protocol.h"
#include "lib/part_catalogue.h"
#include "lib/step_codes.h"
#include "lib/step_report.h"

namespace kelpie {
namespace {

// Opens the link and starts the loader; 101, or the failing step's code with
// the link closed.
uint16_t OpenSession(JobContext& job) {
    job.request->checkRate = int32_t(kLoaderBootRomRate);
    if (LinkOpen(job.link, 500, kLoaderBootRomRate) != StepDone) return ResultNoDevice;
    return LoaderStart(job);
}

// The restart that ends every session, after a failure too; the first failure decides.
uint16_t EndSession(JobContext& job, uint16_t pending) {
    uint16_t final = LoaderReset(job);
    if (final == ResultPass && LinkClose(job.link) != StepDone) final = ResultResetFailed;
    return pending != ResultPass ? pending : final;
}

// What the running loader must offer for a call, and whether the chip lets it.
uint16_t NeedFeature(JobContext& job, uint32_t feature) {
    LoaderFeatures features;
    const uint16_t r = LoaderAskFeatures(job, features);
    if (r != ResultPass) return r;
    if ((features.bits & feature) != feature) return ResultLoaderTooOld;
    return features.readProtected ? uint16_t(ResultReadProtected) : uint16_t(ResultPass);
}

bool WithinFlash(const PartRecord& row, uint32_t start, uint32_t count) {
    return uint64_t(start) + count <= row.flashSize;
}

bool WithinBuffer(const JobRequest* request, uint32_t start, uint32_t count) {
    return request->buffer && request->bufferSize >= 0 && uint64_t(start) + count <= uint64_t(request->bufferSize);
}

void StorePercent(const JobRequest* request, uint64_t done, uint64_t total) {
    StoreProgress(request, int16_t(total ? done * 100 / total : 100));
}

}  // namespace

uint16_t VerifyFlashFlow(JobContext& job, const KelpieFlashRange* ranges, int32_t rangeCount, int32_t* differing) {
    if (differing) *differing = -1;
    const PartRecord* row = CatalogueRow(job.request->partIndex);
    if (!row) return ResultDeviceId;
    if (row->updatePath != kUpdatePathLoader) return ResultNotOffered;
    if (rangeCount < 0 || (rangeCount > 0 && !ranges)) return ResultReadFailed;
    uint64_t total = 0;
    for (int32_t i = 0; i < rangeCount; ++i) {
        const KelpieFlashRange& range = ranges[i];
        if (range.count == 0 || !WithinFlash(*row, range.start, range.count) ||
            !WithinBuffer(job.request, range.start, range.count))
            return ResultReadFailed;
        total += range.count;
    }

    uint16_t r = OpenSession(job);
    if (r != ResultPass) return r;
    ReportStep(job, KelpieStepVerify);
    uint16_t pending = NeedFeature(job, LoaderFeatureRangeCrc);
    uint64_t done = 0;
    for (int32_t i = 0; i < rangeCount && pending == ResultPass; ++i) {
        const KelpieFlashRange& range = ranges[i];
        uint32_t crc = 0;
        pending = LoaderRangeCrc(job, kLoaderFlashBase + range.start, range.count, crc);
        if (pending == ResultPass && crc != LoaderCrc32(job.request->buffer + range.start, range.count)) {
            if (differing) *differing = i;
            pending = ResultVerifyFailed;
        }
        done += range.count;
        StorePercent(job.request, done, total);
    }
    return EndSession(job, pending);
}

uint16_t ReadFlashFlow(JobContext& job, uint32_t start, uint32_t count) {
    const PartRecord* row = CatalogueRow(job.request->partIndex);
    if (!row) return ResultDeviceId;
    if (row->updatePath != kUpdatePathLoader) return ResultNotOffered;
    if (count == 0 || !WithinFlash(*row, start, count) || !WithinBuffer(job.request, 0, count))
        return ResultReadFailed;

    uint16_t r = OpenSession(job);
    if (r != ResultPass) return r;
    uint16_t pending = NeedFeature(job, LoaderFeatureRead);
    for (uint32_t done = 0; done < count && pending == ResultPass;) {
        // Unlike the loader's update, a read is a long wait with nothing at
        // stake: a stop ends it between frames.
        if (StopRequested(job.request)) {
            pending = ResultStopped;
            break;
        }
        const uint32_t chunk = std::min(count - done, kLoaderReadMax);
        pending = LoaderReadFlash(job, kLoaderFlashBase + start + done, chunk, job.request->buffer + done);
        done += chunk;
        StorePercent(job.request, done, count);
    }
    return EndSession(job, pending);
}

uint16_t EraseFlashFlow(JobContext& job, uint32_t start, uint32_t count) {
    const PartRecord* row = CatalogueRow(job.request->partIndex);
    if (!row) return ResultDeviceId;
    if (!WithinFlash(*row, start, count)) return ResultEraseFailed;
    if (row->updatePath != kUpdatePathLoader) {
        // The ROM erases whole pages counted from address 0, nothing else.
        if (count != 0 && start != 0) return ResultNotOffered;
        const uint32_t bytes = count == 0 ? row->flashSize : count;
        const uint32_t page = std::max<uint32_t>(row->pageSize, 1);
        return RomEraseFlow(job, uint32_t((uint64_t(bytes) + page - 1) / page));
    }

    uint16_t r = OpenSession(job);
    if (r != ResultPass) return r;
    ReportStep(job, KelpieStepErase);
    uint16_t pending = ResultPass;
    if (count == 0) {
        // Page by page where the loader and the chip allow it, which leaves the
        // option words alone; else by clearing the protection, which takes all
        // of the flash with it whatever the protection was (and works with a
        // loader of any age). The lock is then as for an update.
        LoaderFeatures features;
        const bool byPages = LoaderAskFeatures(job, features) == ResultPass &&
                             (features.bits & LoaderFeaturePageErase) && !features.readProtected;
        if (byPages)
            pending = LoaderPageErase(job, kLoaderFlashBase, row->flashSize);
        else
            pending = LoaderClearProtect(job) == ResultPass ? uint16_t(ResultPass) : uint16_t(ResultEraseFailed);
        if (pending == ResultPass && (job.request->options[0] == 1 || AskToLock(job))) {
            ReportStep(job, KelpieStepLock);
            pending = LoaderSetProtect(job);
        }
    } else {
        pending = NeedFeature(job, LoaderFeaturePageErase);
        if (pending == ResultPass) pending = LoaderPageErase(job, kLoaderFlashBase + start, count);
    }
    StoreProgress(job.request, 100);
    return EndSession(job, pending);
}

}  // namespace kelpie
