// DumpJob: reads the target's 256-byte information block into the code buffer.
#include <algorithm>
#include <vector>

#include "app/jobs/job_cells.h"
#include "app/jobs/job_runner.h"
#include "app/jobs/job_steps.h"
#include "app/jobs/library_call.h"
#include "app/jobs/message_line.h"
#include "app/jobs/prompt_cycle.h"
#include "host/texts/ui_text.h"
#include "app/window/main_dialog_ids.h"
#include "platform/tick.h"
#include "app/jobs/ui_call.h"

namespace kelpie {

// Runs on a worker thread. Every touch of the window goes through OnUiThread, while the port, the
// library call and its prompt loop stay on the worker. It returns 0 on every path, including a
// port that fails to open.
int DumpJob(JobRunner& runner) {
    JobHost& host = runner.Host();
    JobRequest& job = host.Job();
    const uint32_t start = platform::TickCount();
    const int64_t startedMs = WallClockMs();
    JobSettings settings;
    OnUiThread([&] {
        host.AppendMessage(host.NextHeader(text::DumpInfo));
        settings = ReadJobSettings(host);
    });
    job.comHandle = 0;
    JobPort port;
    if (!OpenJobPort(runner, settings, port, start)) return 0;

    job.baudRate = settings.baudRate;
    job.checkRate = settings.checkRate;
    // The library fills this 256-byte block through job.buffer, so the block must outlive the call
    // until Join.
    std::vector<uint8_t> info(256, 0);
    job.bufferSize = int32_t(info.size());
    job.buffer = info.data();

    OnUiThread([&] {
        ui::Dialog& w = host.Window();
        w.SetDlgItemText(IDC_DUMP_INFO, std::u16string(UiTextOf(text::Stop, host.InterfaceLanguage())));
        w.EnableControl(IDC_UPDATE, false);
        w.EnableControl(IDC_RE_UPDATE, false);
        host.EnableJobControls(false);
    });

    // Both shared cells are set before the library starts: progress -1, and a stop flag that
    // carries over a stop the runner already has.
    SetProgress(job, -1);
    SetStop(job, runner.StopRequested() ? 1 : 0);
    LibraryCall call;
    call.StartDumpInfo(job);
    while (call.Running()) RunPromptCycle(host, call, PromptEntry(settings.part));
    call.Join();
    const uint16_t result = call.Result();
    host.KeepRecord(PassFactsOf("dump", settings, job, {}, startedMs, start, result));

    OnUiThread([&] {
        if (result == ResultPass) {
            // The library says how much it read; never more than the block it was given.
            const size_t size = size_t(std::clamp<int32_t>(job.bufferSize, 0, int32_t(info.size())));
            host.TakeDeviceData({info.data(), size});
        }
        host.AppendMessage(ResultLine(result, JobColumn::Dump, host.InterfaceLanguage(), start));
        if (KelpieLinkLost(&job)) host.AppendMessage(PortGoneLine(host.InterfaceLanguage()));
    });

    // Port and data go before the window is handed back, so a new job finds them free.
    port.Close();
    job.comHandle = 0;
    job.buffer = nullptr;
    info = {};

    OnUiThread([&] {
        ui::Dialog& w = host.Window();
        w.SetDlgItemText(IDC_DUMP_INFO, std::u16string(UiTextOf(text::DumpInfo, host.InterfaceLanguage())));
        // Update comes back only when the code buffer now holds data, possibly the dump's. Repeat
        // Update is left disabled when the settings use a loader.
        const bool hasData = host.CodeBufferLength() != 0;
        w.EnableControl(IDC_UPDATE, hasData);
        if (!settings.UsesLoader()) w.EnableControl(IDC_RE_UPDATE, hasData);
        host.EnableJobControls(true);
        // Ended comes last, after the buttons and controls are restored.
        runner.Ended();
    });
    return 0;
}

}  // namespace kelpie
