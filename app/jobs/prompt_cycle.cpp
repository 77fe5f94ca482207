#include "app/jobs/prompt_cycle.h"

#include <chrono>
#include <string>

#include "host/texts/ui_text.h"
#include "app/window/main_dialog_ids.h"
#include "app/jobs/ui_call.h"

namespace kelpie {

using namespace std::chrono_literals;

int32_t PromptEntry(const PartInfo* part) {
    return part && part->updatePath == 2 ? text::FindingDevices : text::RepowerPrompt;
}

void RunPromptCycle(JobHost& host, LibraryCall& call, int32_t promptEntry) {
    // While the library's question is on screen the operator has that to
    // answer, and no board to repower.
    if (host.LibraryQuestionOpen()) {
        call.WaitForEnd(300ms);
        return;
    }
    std::u16string prompt;
    OnUiThread([&] {
        prompt = UiTextOf(promptEntry, host.InterfaceLanguage());
        host.AppendMessage(prompt);
    });
    const bool ended = call.WaitForEnd(300ms);
    OnUiThread([&] {
        // Takes away the prompt just shown, and nothing else.
        ui::Dialog& w = host.Window();
        const std::u16string pane = w.GetDlgItemText(IDC_MESSAGE);
        if (pane.size() >= prompt.size() && pane.compare(pane.size() - prompt.size(), prompt.size(), prompt) == 0) {
            w.EditSetSel(IDC_MESSAGE, int(pane.size() - prompt.size()), -1);
            w.EditReplaceSel(IDC_MESSAGE, u"");
        }
        w.EditScrollToBottom(IDC_MESSAGE);
    });
    if (!ended) call.WaitForEnd(200ms);
}

}  // namespace kelpie
