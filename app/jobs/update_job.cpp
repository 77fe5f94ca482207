// UpdateJob: programs the code buffer into the target, once or, in repeat
// mode, board after board until a pass does not pass.
#include <chrono>
#include <vector>

#include "app/jobs/job_cells.h"
#include "app/jobs/job_runner.h"
#include "app/jobs/job_steps.h"
#include "app/jobs/library_call.h"
#include "app/jobs/message_line.h"
#include "app/jobs/pass_step.h"
#include "app/jobs/prompt_cycle.h"
#include "host/texts/result_names.h"
#include "host/texts/ui_text.h"
#include "app/window/main_dialog_ids.h"
#include "platform/tick.h"
#include "app/jobs/ui_call.h"

namespace kelpie {
namespace {

using namespace std::chrono_literals;

std::u16string Text(JobHost& host, int32_t entry) { return std::u16string(UiTextOf(entry, host.InterfaceLanguage())); }

// While the library reports progress, the bar takes the file name's place.
void ShowProgress(JobHost& host, LibraryCall& call, JobRequest& job) {
    OnUiThread([&] {
        ui::Dialog& w = host.Window();
        w.ShowControl(IDC_FILE_NAME, false);
        w.ShowControl(IDC_PROGRESS, true);
        w.ProgressSetPos(IDC_PROGRESS, 0);
    });
    uint16_t shown = 0;
    for (;;) {
        const uint16_t value = uint16_t(ProgressOf(job));
        // Leaves when the call ends or the cell reads above 100; the cell going back to -1 reads
        // as 65535 here, so the outer loop returns to the prompt.
        if (value > 100 || !call.Running()) break;
        if (value != shown) {
            OnUiThread([&] { host.Window().ProgressSetPos(IDC_PROGRESS, value); });
            shown = value;
        }
        call.WaitForEnd(10ms);
    }
    OnUiThread([&] {
        ui::Dialog& w = host.Window();
        w.ShowControl(IDC_FILE_NAME, true);
        w.ShowControl(IDC_PROGRESS, false);
    });
}

}  // namespace

int UpdateJob(JobRunner& runner, bool repeatUpdate) {
    JobHost& host = runner.Host();
    JobRequest& job = host.Job();
    const int32_t jobName = repeatUpdate ? text::RepeatUpdate : text::UpdateTarget;
    // Taken before the first UI call and taken again inside it after a reload, so the reload's
    // time is not counted in the pass.
    uint32_t start = platform::TickCount();
    int64_t startedMs = WallClockMs();
    JobSettings settings;
    bool loaded = true;
    OnUiThread([&] {
        if (repeatUpdate) {
            host.ClearMessages();
            host.ResetMessageCounter();
        }
        // A rebuilt firmware is picked up without a trip through the dialogs.
        if (host.AutoReloadTicked()) {
            loaded = host.ReloadLastFile();
            // A failed reload frees the window in this same UI call, and the worker then returns
            // without touching anything else.
            if (!loaded) {
                runner.Ended();
                return;
            }
            start = platform::TickCount();
            startedMs = WallClockMs();
        }
        host.AppendMessage(host.NextHeader(jobName));
        settings = ReadJobSettings(host);
    });
    if (!loaded) return 0;
    // Cleared first so that an adapter link, for which OpenJobPort stores no handle, never carries
    // one left by an earlier job.
    job.comHandle = 0;
    JobPort port;
    if (!OpenJobPort(runner, settings, port, start)) return 0;

    job.baudRate = settings.baudRate;
    job.checkRate = settings.checkRate;
    std::vector<uint8_t> data;  // the library works on this copy; later edits do not reach it
    std::vector<uint8_t> image;  // what the records say was programmed
    std::vector<std::string> files;
    OnUiThread([&] {
        data = host.CodeBufferCopy();
        files = host.ImageFileNames();
        ui::Dialog& w = host.Window();
        // The running job's button turns into Stop. Repeat always disables Update; a single update
        // disables Repeat Update, and both disable Dump Info, only when the part does not use the
        // loader.
        if (repeatUpdate) {
            w.SetDlgItemText(IDC_RE_UPDATE, Text(host, text::Stop));
            w.EnableControl(IDC_UPDATE, false);
        } else {
            w.SetDlgItemText(IDC_UPDATE, Text(host, text::Stop));
            if (!settings.UsesLoader()) w.EnableControl(IDC_RE_UPDATE, false);
        }
        if (!settings.UsesLoader()) w.EnableControl(IDC_DUMP_INFO, false);
        host.EnableJobControls(false);
    });
    job.bufferSize = int32_t(data.size());
    // The request block points into data, which lives until after the loop; an empty buffer gives
    // a null pointer with size 0.
    job.buffer = data.empty() ? nullptr : data.data();
    image = data;

    LibraryCall call;
    // One Repeat Update run asks the lock question once, for all its boards.
    host.RememberLockAnswer(repeatUpdate);
    for (;;) {
        // -1 makes the loop below start with the blinking prompt until the library reports
        // progress.
        SetProgress(job, -1);
        SetStop(job, runner.StopRequested() ? 1 : 0);
        JobPassFacts begun = PassFactsOf("update", settings, job, image, startedMs, start, 0);
        begun.files = files;
        // Appends an interrupted placeholder now and returns its id; KeepRecord below reuses that
        // id, so a pass whose call never returns still leaves a record.
        const std::string recordId = host.BeginRecord(begun);
        // Installs the step handler for this pass only; it is removed at the end of the iteration,
        // before the next pass installs its own.
        const PassStep step(&job);
        call.StartUpdateMCU(job, settings.recipe.updateFlags);
        // Switches between the blinking prompt and the progress bar as the progress cell moves
        // between -1 and a value; each of them returns once the call ends.
        while (call.Running()) {
            if (ProgressOf(job) == -1)
                RunPromptCycle(host, call, PromptEntry(settings.part));
            else
                ShowProgress(host, call, job);
        }
        call.Join();
        // The operator's Stop is a stop, whichever step it ended.
        const uint16_t result = runner.StopRequested() ? uint16_t(AfterOperatorStop(call.Result())) : call.Result();
        JobPassFacts facts = PassFactsOf("update", settings, job, image, startedMs, start, result);
        facts.files = files;
        facts.recordId = recordId;
        if (runner.StopRequested() && result == ResultStopped) facts.stoppedIn = step.Name();
        host.KeepRecord(facts);
        OnUiThread([&] {
            host.AppendMessage(ResultLine(result, JobColumn::Update, host.InterfaceLanguage(), start));
            if (KelpieLinkLost(&job)) host.AppendMessage(PortGoneLine(host.InterfaceLanguage()));
        });
        // A single update always ends here; a repeat goes on only while each pass passes.
        if (!repeatUpdate || result != ResultPass) break;
        OnUiThread([&] {
            // The pane is cleared when the counter is a multiple of 100, such as 100 or 200. start
            // and startedMs are reset so that each board's time and record begin afresh.
            if (host.MessageCounter() % 100 == 0) host.ClearMessages();
            start = platform::TickCount();
            startedMs = WallClockMs();
            host.AppendMessage(host.NextHeader(text::RepeatUpdate));
        });
    }

    // The port and the request block's pointers are dropped before data is freed, so the block
    // never points at released bytes.
    port.Close();
    job.comHandle = 0;
    job.buffer = nullptr;
    data = {};

    // Reverses the button changes above through the same branches. Ended comes last in this call,
    // so no later step of the worker touches the window.
    OnUiThread([&] {
        ui::Dialog& w = host.Window();
        if (repeatUpdate) {
            w.SetDlgItemText(IDC_RE_UPDATE, Text(host, text::RepeatUpdate));
            w.EnableControl(IDC_UPDATE, true);
        } else {
            w.SetDlgItemText(IDC_UPDATE, Text(host, text::UpdateTarget));
            if (!settings.UsesLoader()) w.EnableControl(IDC_RE_UPDATE, true);
        }
        if (!settings.UsesLoader()) w.EnableControl(IDC_DUMP_INFO, true);
        host.EnableJobControls(true);
        runner.Ended();
    });
    return 0;
}

}  // namespace kelpie
