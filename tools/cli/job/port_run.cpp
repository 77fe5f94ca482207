/*
 * Runs the passes of one job on one port. Serial devices are opened here and closed by OpenPort
 * when RunPort returns; adapters are handed to the library by link kind alone. Each pass builds a
 * JobRequest, lets the PassLog prepare the image and keep a begun record, and calls CallLibrary.
 * It then turns the wait-bound, silence and stop flags into a final code, reads the identity and
 * the link's state, and records the pass. Afterwards it tells the sink the result and its notes,
 * and decides whether another pass follows. The sink sees Begin and then End for every pass, one
 * pass after another.
 */
#include "tools/cli/job/port_run.h"

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <memory>

#include "host/texts/added_text.h"
#include "host/texts/records_text.h"
#include "host/texts/result_names.h"
#include "kelpie_api.h"
#include "platform/serial_port.h"
#include "platform/tick.h"
#include "tools/cli/output/identity_text.h"
#include "tools/cli/output/inexact_rate.h"
#include "tools/cli/output/output_language.h"

namespace cli {
namespace {

// A dump hands the library a zeroed buffer of this many bytes.
constexpr int32_t kInfoBlockSize = 256;

// The port this process opened for the passes, closed when they are over.
class OpenPort {
public:
    // A negative fd means the open failed; the destructor closes only a descriptor that opened.
    explicit OpenPort(const std::string& path) : result_(platform::SerialOpen(path)) {}
    ~OpenPort() {
        if (result_.fd >= 0) platform::SerialClose(result_.fd);
    }
    OpenPort(const OpenPort&) = delete;
    OpenPort& operator=(const OpenPort&) = delete;
    const platform::SerialOpenResult& Result() const { return result_; }

private:
    platform::SerialOpenResult result_;
};

// The end is inclusive: start 0x0100, count 0x0100 gives "0x0100-0x01FF".
std::string RangeText(const KelpieFlashRange& range) {
    char text[40];
    std::snprintf(text, sizeof text, "0x%04X-0x%04X", range.start, range.start + range.count - 1);
    return text;
}

// Why a flash verb ended without doing its work, in words an engineer can act on.
void FlashNotes(const PortJob& portJob, const PassResult& result, JobSink& sink) {
    using namespace kelpie;
    const int32_t language = OutputLanguage();
    const std::string verb = portJob.kind == LibraryJob::Verify ? "verify" : portJob.kind == LibraryJob::Read ? "read" : "erase";
    if (result.differingRange) sink.Note(AddedTextFill(added::DiffersAtRange, language, {RangeText(*result.differingRange)}));
    if (result.code == ResultNotOffered)
        sink.Note(portJob.kind == LibraryJob::Erase
                      ? AddedTextFill(added::EraseFromZeroOnly, language, {PartName(portJob.partIndex)})
                      : AddedTextFill(added::NoReadBack, language, {PartName(portJob.partIndex), verb}));
    if (result.code == ResultReadProtected) sink.Note(AddedTextUtf8(added::ReadProtectedNote, language));
    if (result.code == ResultLoaderTooOld) sink.Note(AddedTextUtf8(added::LoaderTooOldNote, language));
}

// Wall-clock milliseconds for the records; the pass's duration is timed apart with TickCount.
int64_t WallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

bool EndsRepetition(int32_t code) {
    return code == ResultStopped || code == ResultNoDevice || code == ResultComOpenFailed ||
           code == ResultCloseFailed || code == ResultBusy;
}

// Returns one PassResult per pass that was begun, in order. Each pass gets Begin and End on the
// sink, and the port's log, if one is made, sees every pass.
std::vector<PassResult> RunPort(const PortJob& portJob, const std::string& port, JobSink& sink,
                                JobControl& control) {
    std::vector<PassResult> results;
    uint32_t start = platform::TickCount();
    int64_t startedMs = WallClockMs();
    // An empty maker means the passes leave no record.
    std::unique_ptr<PassLog> log = portJob.makeLog ? portJob.makeLog() : nullptr;
    sink.Begin(1);

    const int32_t linkKind = LinkKindOf(port);
    std::unique_ptr<OpenPort> open;
    if (linkKind == LinkCom) {
        open = std::make_unique<OpenPort>(port);
        // A device that will not open ends as one failed pass 1, recorded with no identity, before
        // the library is called; no further pass is tried.
        if (open->Result().fd < 0) {
            PassResult failed;
            failed.pass = 1;
            failed.code = ResultComOpenFailed;
            failed.portError = platform::SerialOpenErrorText(open->Result(), port);
            failed.portErrorText = kelpie::SerialOpenText(open->Result(), port, OutputLanguage());
            failed.elapsedMs = platform::TickCount() - start;
            if (log) log->AfterPass({port, linkKind, startedMs, nullptr}, failed);
            sink.End(failed);
            results.push_back(failed);
            return results;
        }
    }

    // One copy of the image for all passes, as the window makes one per job.
    std::vector<uint8_t> buffer = portJob.image;
    // These cells live across passes; CallLibrary resets them before each call.
    int16_t progress = -1;
    int32_t stop = 0;
    // No upper bound on pass: the loop ends only through the breaks at its end.
    for (uint32_t pass = 1;; ++pass) {
        // Pass 1 keeps the times taken before the open, so the open counts in its duration.
        if (pass > 1) {
            start = platform::TickCount();
            startedMs = WallClockMs();
            sink.Begin(pass);
        }
        PassResult result;
        result.pass = pass;
        if (log) {
            // A serial number goes into this pass's copy only, never the next one's.
            if (log->ChangesImage()) buffer = portJob.image;
            std::string why;
            // A pass the log refuses, as when no serial number can be reserved, ends this port's
            // run even when more passes were asked for.
            if (!log->BeforePass(buffer, result, why)) {
                result.notRun = why;
                result.elapsedMs = platform::TickCount() - start;
                sink.End(result);
                results.push_back(result);
                break;
            }
        }
        JobRequest job{};
        job.linkKind = linkKind;
        job.comHandle = open ? open->Result().fd : 0;
        job.checkRate = portJob.checkRate;
        job.baudRate = portJob.baudRate;
        job.partIndex = portJob.partIndex;
        for (int k = 0; k < 8; ++k) job.options[k] = portJob.options[k];
        // A rate the target's clock makes too far off is refused before the switch.
        job.modeFlags = uint8_t(portJob.modeFlags | ModeRefuseInexactRate);
        // Dump and read replace the buffer's contents with zeros of the size they need; for a read
        // that is the flash count.
        if (portJob.kind == LibraryJob::Dump) buffer.assign(kInfoBlockSize, 0);
        if (portJob.kind == LibraryJob::Read) buffer.assign(portJob.flash.count, 0);
        // An empty buffer, such as a read of count 0, is passed as null with size 0.
        job.buffer = buffer.empty() ? nullptr : buffer.data();
        job.bufferSize = int32_t(buffer.size());
        job.progress = &progress;
        job.stopFlag = &stop;

        // Kept before the call, with no identity yet, so a pass the process never finishes still
        // leaves its placeholder.
        if (log) log->Begun({port, linkKind, startedMs, nullptr}, result);
        bool timedOut = false, fellSilent = false, stopAsked = false;
        std::string lastStep;
        const bool update = portJob.kind == LibraryJob::Update || portJob.kind == LibraryJob::UpdateVerified;
        // Size, the skip-blank flag, and two counts starting at 0 that the update fills in.
        KelpieUpdateOptions blocks{sizeof(KelpieUpdateOptions), portJob.skipBlank ? uint32_t(KelpieUpdateSkipBlank) : 0u,
                                   0, 0};
        // A copy, so the call can write the differing index without touching portJob.
        FlashCall flash = portJob.flash;
        result.code = CallLibrary(portJob.kind, job, portJob.loaderPath, sink, control,
                                  {portJob.waitMs, &timedOut, &fellSilent, &stopAsked, &lastStep}, update ? &blocks : nullptr,
                                  &flash);
        // The index is used only when it lies inside the ranges given.
        if (portJob.kind == LibraryJob::Verify && flash.differing >= 0 && size_t(flash.differing) < flash.ranges.size())
            result.differingRange = flash.ranges[size_t(flash.differing)];
        if (update) {
            result.blocksSent = blocks.blocksSent;
            result.blocksSkipped = blocks.blocksSkipped;
        }
        result.elapsedMs = platform::TickCount() - start;
        // A board that did not answer in time is a board not found; the run goes on.
        timedOut = timedOut && result.code == ResultStopped;
        if (timedOut) result.code = ResultNoDevice;
        // Of the steps after the handshake only programming ends a stop as stopped;
        // for a board that fell silent it is the programming that failed.
        if (fellSilent && result.code == ResultStopped) result.code = ResultProgramFailed;
        // A step that failed because it was asked to stop (the library ends
        // it before it touches the chip) is the operator's stop, not a fault
        // of the board.
        if (stopAsked && !timedOut && !fellSilent) result.code = kelpie::AfterOperatorStop(result.code);
        // stoppedIn is set only when the operator's stop leaves the code stopped, after the
        // mapping above.
        if (stopAsked && result.code == ResultStopped) result.stoppedIn = lastStep;
        KelpieIdentity identity{};
        // Read from the request after the call; the JSON is made only when the library reports an
        // identity.
        if (KelpieGetIdentity(&job, &identity)) result.identityJson = IdentityJson(identity);
        // info changes nothing, but a board that is not the part asked for is
        // still the wrong board: it ends as an update or a dump would.
        if (portJob.kind == LibraryJob::Identify && result.code == ResultPass && identity.found &&
            identity.expectedDeviceId >= 0 && identity.deviceId != uint16_t(identity.expectedDeviceId))
            result.code = ResultDeviceId;
        // A lost link gets a plain and a translated message, naming adapter or port, and ends the
        // run at the break below.
        const bool portGone = KelpieLinkLost(&job) != 0;
        if (portGone) {
            const bool adapter = linkKind != LinkCom;
            result.portError = adapter ? port + ": the adapter went away (unplugged)"
                                       : port + ": the port went away (unplugged or hung up)";
            result.portErrorText = kelpie::AddedTextFill(adapter ? kelpie::added::AdapterWentAway : kelpie::added::PortWentAway,
                                                         OutputLanguage(), {port});
        }
        if (portJob.kind == LibraryJob::Read && result.code == ResultPass) result.flash = buffer;
        if (portJob.kind == LibraryJob::Dump && result.code == ResultPass)
            result.data.assign(buffer.begin(), buffer.begin() + std::min<size_t>(buffer.size(), size_t(job.bufferSize)));
        // Recorded after the code has been reshaped, so the record carries the final code, and an
        // identity only when a board was found.
        if (log) log->AfterPass({port, linkKind, startedMs, identity.found ? &identity : nullptr}, result);
        sink.End(result);
        if (const std::string more = WrongPartText(identity, PartName(portJob.partIndex)); !more.empty())
            sink.Note(more);
        // Both counts are set together for an update. Example: 120 sent and 8 skipped gives "120
        // blocks sent, 8 left out".
        if (result.blocksSkipped.value_or(0) != 0)
            sink.Note(std::to_string(*result.blocksSent) + " blocks sent, " + std::to_string(*result.blocksSkipped) +
                      " left out: all 0xFF where the job erased (--all-blocks sends them)");
        if (portJob.kind == LibraryJob::Verify || portJob.kind == LibraryJob::Read || portJob.kind == LibraryJob::Erase)
            FlashNotes(portJob, result, sink);
        // Whole seconds: a waitMs of 2500 is shown as 2.
        if (timedOut)
            sink.Note(kelpie::AddedTextFill(kelpie::added::WaitRanOut, OutputLanguage(), {std::to_string(portJob.waitMs / 1000)}));
        if (fellSilent)
            sink.Note(kelpie::AddedTextFill(kelpie::added::FellSilent, OutputLanguage(), {std::to_string(portJob.waitMs / 1000)}));
        if (result.code == ResultBaudTooHigh)
            if (const std::string why =
                    InexactRateText(identity, portJob.partIndex, linkKind, uint32_t(job.baudRate), OutputLanguage());
                !why.empty())
                sink.Note(why);
        results.push_back(result);

        // The breaks in order: a stop asked for, an ending code not caused by this port's own wait
        // bound or silence, a lost link, a reader gone, a failure under stopOnFail, and the repeat
        // count. With repeat 3, passes 1 to 3 run; with repeat 0 this test never ends the loop.
        if (control.StopRequested() || (EndsRepetition(result.code) && !timedOut && !fellSilent) || portGone) break;
        if (sink.ReaderGone()) break;
        if (portJob.stopOnFail && result.code != ResultPass) break;
        if (portJob.repeat != 0 && pass >= portJob.repeat) break;
    }
    return results;
}

}  // namespace cli
