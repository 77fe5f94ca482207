#include "app/jobs/job_steps.h"

#include "app/jobs/baud_text.h"
#include "app/jobs/job_cells.h"
#include "app/jobs/message_line.h"
#include "app/texts/ui_text.h"
#include "app/window/main_dialog_ids.h"
#include "app/jobs/ui_call.h"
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
    return s;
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
    OnUiThread([&] {
        host.AppendMessage(std::u16string(UiTextOf(text::OpenComError, host.InterfaceLanguage())) +
                           ElapsedText(startTick) + platform::Utf8ToUtf16(port.Reason()) + u"\r\n");
        runner.Ended();
    });
    return false;
}

}  // namespace kelpie
