// Kelpie_AP's window on Windows, driven as a user would through the layer's
// test driver: the part RZ-310, the COM port named on the command line (a
// virtual target of the Linux build is behind it), an image loaded with the
// Load button and its two dialogs, Update Target with the lock question
// answered No, and a picture of the window afterwards; the pass's record
// goes to the log file named, as [Log] Target= of Setting.ini says.
// Usage: window_update_driver.exe COMn image picture.png [log.db]
// Prints the message pane; exits 0 when the update passed.
#include <cstdio>
#include <string>

#include "app/window/kelpie_ap_dlg.h"
#include "app/window/main_dialog_ids.h"
#include "kelpie_api.h"
#include "platform/ui/application.h"
#include "platform/ui/prompts.h"
#include "platform/ui/test_driver.h"
#include "platform/utf.h"
#include "support/temp_dir.h"

namespace uit = ui::test;
using namespace kelpie;

namespace {

int32_t PartIndexOf(const std::u16string& name) {
    PartInfo* parts = nullptr;
    const int32_t n = GetBodyInfo(&parts);
    for (int32_t i = 0; i < n; ++i)
        if (name == parts[i].name) return i;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: window_update_driver COMn image picture.png [log.db]\n");
        return 2;
    }
    const std::u16string port = platform::Utf8ToUtf16(argv[1]);
    const std::u16string image = platform::Utf8ToUtf16(argv[2]);
    ui::Application app(argc, argv);
    uit::SetCaretBlinking(false);
    testsupport::TempDir dir;
    const std::string settings = dir.File("Setting.ini");
    std::string ini = "[Setting]\nLastPartNo=" + std::to_string(PartIndexOf(u"RZ-310")) + "\n";
    if (argc == 5) ini += std::string("[Log]\nTarget=") + argv[4] + "\nStation=window-w\n";
    testsupport::WriteFile(settings, ini);

    ui::SetPromptResponder([&](const ui::Prompt& p) -> ui::PromptAnswer {
        switch (p.kind) {
            case ui::Prompt::Kind::MessageBox: return {ui::IDNO, std::nullopt};  // no lock
            case ui::Prompt::Kind::OpenFile: return {ui::IDOK, image};
            case ui::Prompt::Kind::Dialog: uit::Click(*p.dialog, ui::IDOK); return {};  // the code area
        }
        return {};
    });
    CKelpie_APDlg window(settings);
    if (!window.Create()) return 3;
    uit::ShowAndActivate(window);
    uit::ProcessEvents();
    int index = window.ComboFindStringExact(IDC_PORT, port);
    if (index < 0) index = window.ComboAddString(IDC_PORT, port);
    uit::ChooseComboEntry(window, IDC_PORT, index);
    uit::Click(window, IDC_LOAD);
    uit::Click(window, IDC_UPDATE);
    const bool ended = uit::WaitUntil([&] { return !window.Jobs().Busy(); }, 120000);
    uit::ProcessEvents();
    const bool pictured = uit::CaptureToPng(window, argv[3]);
    const std::string pane = platform::Utf16ToUtf8(window.GetDlgItemText(IDC_MESSAGE));
    std::printf("%s\n", pane.c_str());
    ui::SetPromptResponder({});
    window.Destroy();
    const bool passed = pane.find("Update Target =>Pass") != std::string::npos;
    return ended && pictured && passed ? 0 : 1;
}
