/*
 * Runs one socket's programming passes on a thread of its own, and keeps a mutex-guarded
 * SocketView that any thread can copy through View. Start resets the view and launches Run. Run
 * opens the port for a COM link, fills the JobRequest shared with the library and installs the Ask
 * and Step callbacks. It then loops Pass until repetition is off, a pass does not pass, a stop is
 * asked or the link is lost. Step turns the library's step reports into phases through SetPhase.
 * The progress and stop cells are plain integers the library also uses, so this code touches them
 * only through atomic_ref.
 */
#include "app/station/station_socket.h"

#include "app/jobs/job_port.h"
#include "app/jobs/job_steps.h"
#include "host/texts/result_names.h"
#include "platform/tick.h"
#include "platform/utf.h"

namespace kelpie {

StationSocket::StationSocket(std::string port) : port_(std::move(port)) {}

StationSocket::~StationSocket() {
    // Stop first, so Join waits only for the library's next look at the stop cell and not for a
    // repeating run to end by itself.
    RequestStop();
    Join();
}

bool StationSocket::Start(std::shared_ptr<const StationJob> job) {
    // Run clears running_ as its very last step, so false here means the previous thread is
    // returning or gone.
    if (running_.load()) return false;
    Join();  // the thread of the last run, which has ended
    // Cleared before the thread starts, so the first Pass of the new run writes 0 into the stop
    // cell.
    stopRequested_.store(false);
    {
        std::lock_guard lock(mutex_);
        view_.running = true;
        view_.stopping = false;
        view_.phase = SocketPhase::Waiting;  // the last board's result stays until the next answers
    }
    // Set before the thread exists, so Running is true as soon as Start returns and a RequestStop
    // right after it is not dropped by its running_ check.
    running_.store(true);
    // The thread captures this, so the socket must outlive it; the destructor's Join sees to that.
    // The shared job keeps the part pointer, image and record hooks alive for the whole run.
    thread_ = std::thread([this, job = std::move(job)] { Run(job); });
    return true;
}

void StationSocket::RequestStop() {
    if (!running_.load()) return;
    // stopRequested_ is what Run's loop and Pass check, and the stop cell is what the library
    // polls. Pass copies the flag into the cell at its start, so a stop that lands between passes
    // is also seen.
    stopRequested_.store(true);
    std::atomic_ref<int32_t>(stop_).store(1);
    std::lock_guard lock(mutex_);
    view_.stopping = true;
}

void StationSocket::Join() {
    if (thread_.joinable()) thread_.join();
}

SocketView StationSocket::View() const {
    SocketView v;
    {
        std::lock_guard lock(mutex_);
        v = view_;
    }
    // Until somebody answers, the handshake is a wait for a board.
    if (v.phase == SocketPhase::Handshake) {
        // The phase is set by the library's step report; it shows as Handshake only once
        // KelpieGetIdentity reports an identity for this request.
        KelpieIdentity identity{};
        if (!KelpieGetIdentity(&request_, &identity)) v.phase = SocketPhase::Waiting;
    }
    if (v.phase == SocketPhase::Programming) {
        // The library writes progress through request_.progress. The value is clamped to 0..100,
        // so the -1 that Pass stores before each pass shows as 0.
        const int16_t progress = std::atomic_ref<int16_t>(const_cast<int16_t&>(progress_)).load();
        v.percent = progress >= 0 && progress <= 100 ? progress : 0;
    }
    return v;
}

void StationSocket::SetPhase(SocketPhase phase) {
    std::lock_guard lock(mutex_);
    view_.phase = phase;
    // The last board's result (and its reason) stays on the tile until the
    // next board answers, so the operator sees how the board just taken out went.
    if (phase == SocketPhase::Waiting || phase == SocketPhase::Handshake) return;
    // Any working phase clears the previous board's code and port notes, so, for example, Erasing
    // after a Fail tile shows no stale result.
    view_.result = 0;
    view_.portGone = false;
    view_.portTrouble[0].clear();
    view_.portTrouble[1].clear();
}

// The run asked its lock question before it began; the short notes of the
// library need nobody.
int32_t StationSocket::Ask(void* self, const char16_t*, uint32_t style) {
    if (style != MessageBoxYesNoQuestion) return MessageBoxIdOk;
    // self is the socket that Run registered with the library.
    return static_cast<StationSocket*>(self)->lockAnswer_.load() ? MessageBoxIdYes : MessageBoxIdNo;
}

void StationSocket::Step(void* self, int32_t step, uint32_t value) {
    auto* socket = static_cast<StationSocket*>(self);
    switch (step) {
        case KelpieStepHandshake:
        // The rate step also shows as Handshake, which View reports as Waiting until an identity
        // is known.
        case KelpieStepRate: socket->SetPhase(SocketPhase::Handshake); break;
        case KelpieStepLoader: socket->SetPhase(SocketPhase::Loader); break;
        case KelpieStepErase: socket->SetPhase(SocketPhase::Erasing); break;
        case KelpieStepResetConfig:
        // Both the config reset and every block report show Programming, whose percentage View
        // reads from the progress cell.
        case KelpieStepBlock: socket->SetPhase(SocketPhase::Programming); break;
        case KelpieStepVerify: socket->SetPhase(SocketPhase::Verifying); break;
        case KelpieStepOptionWords: socket->SetPhase(SocketPhase::OptionWords); break;
        case KelpieStepLock: socket->SetPhase(SocketPhase::Locking); break;
        // Other step codes leave the phase unchanged but are still recorded below.
        default: break;
    }
    // Step in the high 32 bits and value in the low, e.g. step 5 with value 0x10 gives
    // 0x0000000500000010; Pass unpacks it for a stopped pass's record.
    socket->lastStep_.store(uint64_t(uint32_t(step)) << 32 | value);
}

void StationSocket::Run(std::shared_ptr<const StationJob> job) {
    const std::u16string portText = platform::Utf8ToUtf16(port_);
    JobPort port;
    const int32_t linkKind = LinkKindOf(portText);
    // Only a COM link opens a port here; other link kinds reach the library without a handle. A
    // failed open ends the run at once and counts as neither a pass nor a fail.
    if (linkKind == LinkCom && !port.Open(portText)) {
        std::lock_guard lock(mutex_);
        view_.phase = SocketPhase::Fail;
        view_.result = ResultComOpenFailed;
        view_.portTrouble[0] = port.Reason(0);
        view_.portTrouble[1] = port.Reason(1);
        view_.running = false;
        view_.stopping = false;
        running_.store(false);
        return;
    }
    // Reset for each run so nothing of the last run's request survives; the library reads it on
    // every pass of this run.
    request_ = JobRequest{};
    request_.linkKind = linkKind;
    request_.comHandle = linkKind == LinkCom ? port.Handle() : 0;
    request_.checkRate = job->checkRate;
    request_.baudRate = job->baudRate;
    request_.partIndex = job->partIndex;
    for (int k = 0; k < 8; ++k) request_.options[k] = job->options[k];
    request_.modeFlags = job->modeFlags;
    // The library writes progress and reads stop through these pointers into the socket, which
    // stays valid until Run removes the handlers and returns.
    request_.progress = &progress_;
    request_.stopFlag = &stop_;
    lockAnswer_.store(job->lock);
    KelpieSetJobMessageBoxHandler(&request_, &StationSocket::Ask, this);
    KelpieSetJobStepHandler(&request_, &StationSocket::Step, this);

    std::vector<uint8_t> buffer = job->image;  // the library's copy; the job's stays as it is
    for (;;) {
        const int32_t result = Pass(*job, buffer);
        // Checked after each pass; a lost link ends the loop even with repetition on.
        const bool gone = KelpieLinkLost(&request_) != 0;
        {
            std::lock_guard lock(mutex_);
            // ResultPass and ResultStopped have their own phases; every other code is a Fail.
            view_.phase = result == ResultPass ? SocketPhase::Pass
                          : result == ResultStopped ? SocketPhase::Stopped
                                                    : SocketPhase::Fail;
            view_.result = result;
            view_.portGone = gone;
            // A stopped pass counts toward neither total.
            if (result == ResultPass) ++view_.passed;
            else if (result != ResultStopped) ++view_.failed;
        }
        // A failed board is not tried again: it waits for the operator.
        if (!job->repeat || result != ResultPass || stopRequested_.load() || gone) break;
    }
    // Handlers are removed before the port closes and before running_ goes false, so no callback
    // reaches the socket after Run ends.
    KelpieSetJobMessageBoxHandler(&request_, nullptr, nullptr);
    KelpieSetJobStepHandler(&request_, nullptr, nullptr);
    port.Close();
    {
        std::lock_guard lock(mutex_);
        view_.running = false;
        view_.stopping = false;
    }
    // Last, after the view says not running: a Start that sees false joins a thread that is about
    // to return.
    running_.store(false);
}

int32_t StationSocket::Pass(const StationJob& job, std::vector<uint8_t>& buffer) {
    // Elapsed ticks and wall-clock start both go into the pass facts, at the opening of the record
    // and at its close.
    const uint32_t startTick = platform::TickCount();
    const int64_t startedMs = WallClockMs();
    // An empty buffer is passed as a null pointer with size 0.
    request_.buffer = buffer.empty() ? nullptr : buffer.data();
    request_.bufferSize = int32_t(buffer.size());
    std::atomic_ref<int16_t>(progress_).store(-1);
    // Carries a stop asked between passes into the cell the library reads; otherwise the cell is
    // cleared.
    std::atomic_ref<int32_t>(stop_).store(stopRequested_.load() ? 1 : 0);
    lastStep_.store(0);
    // Waiting keeps the last board's result on the tile until the next board answers.
    SetPhase(SocketPhase::Waiting);

    JobSettings settings;
    settings.portText = platform::Utf8ToUtf16(port_);
    settings.part = job.part;
    settings.recipe = job.recipe;
    // The record opens with result 0 before the pass. The id from beginRecord ties the closing
    // facts below to it; without beginRecord the id is empty.
    JobPassFacts begun = PassFactsOf("update", settings, request_, job.image, startedMs, startTick, 0);
    begun.files = job.files;
    const std::string recordId = job.beginRecord ? job.beginRecord(begun) : std::string();

    int32_t result = 0;
    // A recipe with update flags programs through KelpieUpdate; without flags, UpdateMCU does the
    // pass.
    if (job.recipe.updateFlags) {
        KelpieUpdateOptions options{sizeof(KelpieUpdateOptions), job.recipe.updateFlags, 0, 0};
        result = KelpieUpdate(&request_, &options);
    } else {
        result = UpdateMCU(&request_);
    }
    // Only the low 16 bits are compared as the result code, e.g. 0x00030002 becomes 0x0002.
    result &= 0xFFFF;
    // The operator's stop is a stop, whichever step it ended.
    if (stopRequested_.load()) result = AfterOperatorStop(result);

    JobPassFacts facts = PassFactsOf("update", settings, request_, job.image, startedMs, startTick, result);
    facts.files = job.files;
    facts.recordId = recordId;
    // The step reached is named only for a pass the operator stopped.
    if (stopRequested_.load() && result == ResultStopped) {
        const uint64_t last = lastStep_.load();
        facts.stoppedIn = StepRecordName(int32_t(last >> 32), uint32_t(last));
    }
    // The closed record goes to keepRecord whatever the result, stopped passes included.
    if (job.keepRecord) job.keepRecord(facts);
    return result;
}

}  // namespace kelpie
