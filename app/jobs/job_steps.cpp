/*
 * Gathers what a job runs with and opens its port. ReadJobSettings copies the window's choices on
 * the UI thread, so the worker works from its own copy. PassFactsOf joins those settings with the
 * request block into a pass record. OpenJobPort sets the link kind and, only for a serial port,
 * opens the device and stores its handle in the request block.
 */
#include "app/jobs/job_steps.h"

#include <chrono>

#include "app/jobs/baud_text.h"
#include "app/jobs/job_cells.h"
#include "app/jobs/message_line.h"
#include "host/texts/ui_text.h"
#include "app/window/main_dialog_ids.h"
#include "app/jobs/ui_call.h"
#include "platform/tick.h"
#include "platform/utf.h"

namespace kelpie {
namespace {

std::u16string SelectedText(ui::Dialog& w, int id) { return w.ComboGetText(id, w.ComboGetCurSel(id)); }

}  // namespace

JobSettings ReadJobSettings(JobHost& host) {
    ui::Dialog& w = host.Window();
    JobSettings s;
    s.portText = SelectedText(w, IDC_PORT);
    s.baudRate = BaudFromText(SelectedText(w, IDC_BAUD));
    s.checkRate = BaudFromText(SelectedText(w, IDC_CHECK_RATE));
    s.part = host.SelectedPart();
    s.recipe = host.RunningRecipe();
    return s;
}

JobPassFacts PassFactsOf(const char* command, const JobSettings& settings, const JobRequest& job,
                         std::span<const uint8_t> image, int64_t startedMs, uint32_t startTick, int32_t result) {
    JobPassFacts facts;
    facts.command = command;
    facts.portText = settings.portText;
    facts.linkKind = job.linkKind;
    facts.part = settings.part;
    facts.checkRate = job.checkRate;
    facts.baudRate = job.baudRate;
    for (int k = 0; k < 8; ++k) facts.options[k] = job.options[k];
    facts.modeFlags = job.modeFlags;
    // A view, not a copy: the vector behind image must outlive every use of these facts.
    facts.image = image;
    facts.startedMs = startedMs;
    // Unsigned subtraction, so a tick that wrapped since startTick still gives the true span.
    facts.elapsedMs = platform::TickCount() - startTick;
    facts.result = result;
    facts.recipe = settings.recipe;
    KelpieGetIdentity(&job, &facts.identity);
    return facts;
}

int64_t WallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool OpenJobPort(JobRunner& runner, const JobSettings& settings, JobPort& port, uint32_t startTick) {
    JobHost& host = runner.Host();
    JobRequest& job = host.Job();
    job.linkKind = LinkKindOf(settings.portText);
    if (job.linkKind != LinkCom) return true;  // the library reaches the adapter itself
    if (port.Open(settings.portText)) {
        job.comHandle = port.Handle();
        return true;
    }
    SetProgress(job, ResultComOpenFailed);
    // The message and Ended share one UI call, and the worker only returns after it, so nothing
    // touches the window once it is free. Capturing port by reference holds because the call
    // blocks until the lambda has run.
    OnUiThread([&] {
        host.AppendMessage(std::u16string(UiTextOf(text::OpenComError, host.InterfaceLanguage())) +
                           ElapsedText(startTick) + platform::Utf8ToUtf16(port.Reason(host.InterfaceLanguage())) + u"\r\n");
        runner.Ended();
    });
    return false;
}

}  // namespace kelpie
