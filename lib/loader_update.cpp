// LoaderUpdate: three passes, each from the boot ROM with a fresh loader in
// RAM: set protection, clear it, then program, write the option words and
// lock if wanted. Every pass ends with a restart; the first failure decides.
#include "lib/job_registry.h"
#include "lib/jobs.h"
#include "lib/link.h"
#include "lib/loader_protocol.h"
#include "lib/option_words.h"
#include "lib/part_catalogue.h"
#include "lib/step_codes.h"
#include "lib/step_report.h"

namespace kelpie {

uint16_t LoaderStart(JobContext& job) {
    ReportStep(job, KelpieStepHandshake);
    uint16_t r = LoaderPing(job);
    if (r == ResultPass) NoteLoaderIdentity(job);
    if (r == ResultPass) {
        ReportStep(job, KelpieStepRate, uint32_t(job.request->baudRate));
        r = LoaderSetBaud(job);
    }
    if (r == ResultPass) {
        ReportStep(job, KelpieStepLoader);
        r = LoaderLoadRam(job);
    }
    return r;
}

namespace {

// What the third pass does once the loader runs; returns the pending result.
uint16_t ProgramPass(JobContext& job, const PartRecord& row, bool verify, ProgramTally* tally) {
    uint16_t r = LoaderProgram(job, tally);
    if (r == ResultPass && verify) {
        ReportStep(job, KelpieStepVerify);
        r = LoaderVerify(job);
    }
    if (r != ResultPass) return r;

    uint32_t words[kMaxOptionWords] = {};
    EncodeOptions(job.request->partIndex, job.request->options, words);
    ReportStep(job, KelpieStepOptionWords, row.optionWordCount);
    for (uint32_t i = 0; i < row.optionWordCount && i < kMaxOptionWords; ++i) {
        r = LoaderWriteWord(job, words[i], kLoaderOptionBase + 4 * i);
        if (r != ResultPass) return r;
    }
    const bool lock = job.request->options[0] == 1 || AskToLock(job);
    if (!lock) return ResultPass;
    ReportStep(job, KelpieStepLock);
    return LoaderSetProtect(job);
}

}  // namespace

uint16_t LoaderUpdate(JobContext& job, bool verify, ProgramTally* tally) {
    const PartRecord* row = CatalogueRow(job.request->partIndex);
    if (!row) return ResultDeviceId;
    job.request->checkRate = int32_t(kLoaderBootRomRate);  // every restart brings the boot ROM back to this rate
    if (LinkOpen(job.link, 500, kLoaderBootRomRate) != StepDone) return ResultNoDevice;

    uint16_t pending = ResultPass;
    uint16_t r = LoaderStart(job);
    if (r != ResultPass) return r;
    pending = LoaderSetProtect(job);
    if (pending == ResultPass) {
        r = LoaderReset(job);
        if (r != ResultPass) return r;
        r = LoaderStart(job);
        if (r != ResultPass) return r;
        pending = LoaderClearProtect(job);
    }
    if (pending == ResultPass) {
        r = LoaderReset(job);
        if (r != ResultPass) return r;
        r = LoaderStart(job);
        if (r != ResultPass) return r;
        pending = ProgramPass(job, *row, verify, tally);
    }

    // The final restart runs after every failure from the protection step on.
    uint16_t final = LoaderReset(job);
    if (final == ResultPass && LinkClose(job.link) != StepDone) final = ResultResetFailed;
    return pending != ResultPass ? pending : final;
}

}  // namespace kelpie
