// Kelpie_AP's window on Windows, driven as a user would through the layer's
// test driver, on a COM port named on the command line (a virtual target of
// the Linux build is behind it). Prints the message pane when the job has
// ended; the Linux side (wine_window_test.cpp) judges it and the target.
// Usage: window_update_driver.exe SCENARIO COMn [image picture.png [log.db]]
//   update  the part RZ-310, the image loaded with the Load button and its two
//           dialogs, Update Target with the lock question answered No, a
//           picture of the window afterwards; the pass's record to the log
//           file named, as [Log] Target= of Setting.ini says
//   dump    Dump Info
//   stop    Update Target, then the same button (now Stop) while the window
//           asks for the board to be powered on
// Or: window_update_driver.exe recipe COMn Setting.ini recipe.json picture
//   recipe  the window over that Setting.ini (its trusted keys beside it)
//           opens the recipe with Load, says what it holds, takes a picture
//           in English (picture.png) and one in Chinese (picture_chinese.png,
//           the recipe opened again), runs Update Target, then Close Recipe
// Exits 0 when the job ended, 1 when it did not, 2 on a usage error.
#include <cstdio>
#include <string>

#include "app/window/kelpie_ap_dlg.h"
#include "app/window/main_dialog_ids.h"
#include "platform/ui/application.h"
#include "platform/ui/prompts.h"
#include "platform/ui/test_driver.h"
#include "platform/utf.h"
#include "support/part_index.h"
#include "support/temp_dir.h"

namespace uit = ui::test;
using testsupport::PartIndexOf;
using namespace kelpie;

namespace {


constexpr int kJobLimitMs = 120000;

// The controls a recipe holds, on or off.
std::string Held(const CKelpie_APDlg& window) {
    std::string text;
    const int held[] = {IDC_SERIES, IDC_PART, IDC_BAUD, IDC_CHECK_RATE, IDC_ERASE_BY_FILE_SIZE, IDC_EXTERNAL_RESET,
                        IDC_ENABLE_MODIFY, IDC_AUTO_RELOAD};
    for (const int id : held) text += window.IsControlEnabled(id) ? " on" : " off";
    return text;
}

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

// The window shown, with the port chosen (added to the list when the system
// has not listed it yet); false when it could not be made.
bool OpenOnPort(CKelpie_APDlg& window, const std::u16string& port) {
    if (!window.Create()) return false;
    uit::ShowAndActivate(window);
    uit::ProcessEvents();
    int index = window.ComboFindStringExact(IDC_PORT, port);
    if (index < 0) index = window.ComboAddString(IDC_PORT, port);
    uit::ChooseComboEntry(window, IDC_PORT, index);
    return true;
}

int RunRecipe(int argc, char** argv) {
    const std::u16string port = platform::Utf8ToUtf16(argv[2]);
    const std::string settings = argv[3];
    const std::u16string recipe = platform::Utf8ToUtf16(argv[4]);
    const std::string picture = argv[5];
    ui::Application app(argc, argv);
    uit::SetCaretBlinking(false);
    int boxes = 0, areaDialogs = 0;
    ui::SetPromptResponder([&](const ui::Prompt& p) -> ui::PromptAnswer {
        switch (p.kind) {
            case ui::Prompt::Kind::MessageBox:
                ++boxes;
                std::printf("box: %s\n", Utf8(p.text).c_str());
                return {ui::IDNO, std::nullopt};
            case ui::Prompt::Kind::OpenFile: return {ui::IDOK, recipe};
            case ui::Prompt::Kind::Dialog: ++areaDialogs; uit::Click(*p.dialog, ui::IDOK); return {};
        }
        return {};
    });
    CKelpie_APDlg window(settings);
    if (!OpenOnPort(window, port)) return 3;
    const auto pane = [&] { return Utf8(window.GetDlgItemText(IDC_MESSAGE)); };

    uit::Click(window, IDC_LOAD);
    uit::ProcessEvents();
    std::printf("title: %s\nheld:%s\nclose recipe: %s\n", Utf8(window.GetWindowText()).c_str(), Held(window).c_str(),
                uit::IsMenuItemEnabled(window, IDM_CLOSE_RECIPE) ? "on" : "off");
    bool pictured = uit::CaptureToPng(window, picture + ".png");
    uit::ChooseMenuItem(window, IDM_CHINESE);
    window.ClearMessages();
    uit::Click(window, IDC_LOAD);
    uit::ProcessEvents();
    std::printf("title in Chinese: %s\n", Utf8(window.GetWindowText()).c_str());
    pictured = uit::CaptureToPng(window, picture + "_chinese.png") && pictured;
    uit::ChooseMenuItem(window, IDM_ENGLISH);
    window.ClearMessages();
    window.ResetMessageCounter();

    uit::Click(window, IDC_UPDATE);
    const bool ended = uit::WaitUntil([&] { return !window.Jobs().Busy(); }, kJobLimitMs);
    uit::ProcessEvents();
    std::printf("%s\nheld after the job:%s\n", pane().c_str(), Held(window).c_str());
    uit::ChooseMenuItem(window, IDM_CLOSE_RECIPE);
    std::printf("closed: %s |%s\nboxes: %d, insert-area dialogs: %d\n", Utf8(window.GetWindowText()).c_str(),
                Held(window).c_str(), boxes, areaDialogs);
    ui::SetPromptResponder({});
    window.Destroy();
    return ended && pictured ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string scenario = argc > 2 ? argv[1] : "";
    if (scenario == "recipe" && argc == 6) return RunRecipe(argc, argv);
    const bool withImage = scenario == "update" || scenario == "stop";
    if (!(scenario == "dump" && argc == 3) && !(withImage && argc >= 4 && argc <= 6)) {
        std::fprintf(stderr, "usage: window_update_driver update|dump|stop COMn [image [picture.png [log.db]]]\n"
                             "       window_update_driver recipe COMn Setting.ini recipe.json picture\n");
        return 2;
    }
    const std::u16string port = platform::Utf8ToUtf16(argv[2]);
    const std::u16string image = withImage ? platform::Utf8ToUtf16(argv[3]) : u"";
    ui::Application app(argc, argv);
    uit::SetCaretBlinking(false);
    testsupport::TempDir dir;
    const std::string settings = dir.File("Setting.ini");
    std::string ini = "[Setting]\nLastPartNo=" + std::to_string(PartIndexOf(u"RZ-310")) + "\n";
    if (argc == 6) ini += std::string("[Log]\nTarget=") + argv[5] + "\nStation=window-w\n";
    else ini += "[Log]\nEnabled=0\n";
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
    if (!OpenOnPort(window, port)) return 3;
    if (withImage) uit::Click(window, IDC_LOAD);
    const auto pane = [&] { return platform::Utf16ToUtf8(window.GetDlgItemText(IDC_MESSAGE)); };

    bool ended = true;
    if (scenario == "dump") {
        uit::Click(window, IDC_DUMP_INFO);
    } else {
        uit::Click(window, IDC_UPDATE);
        if (scenario == "stop") {
            ended = uit::WaitUntil([&] { return pane().find("Please repower on DUT") != std::string::npos; },
                                   kJobLimitMs);
            if (ended) uit::Click(window, IDC_UPDATE);
        }
    }
    ended = ended && uit::WaitUntil([&] { return !window.Jobs().Busy(); }, kJobLimitMs);
    uit::ProcessEvents();
    bool pictured = true;
    if (argc >= 5) pictured = uit::CaptureToPng(window, argv[4]);
    std::printf("%s\n", pane().c_str());
    std::printf("button: %s\n", platform::Utf16ToUtf8(window.GetDlgItemText(IDC_UPDATE)).c_str());
    ui::SetPromptResponder({});
    window.Destroy();
    return ended && pictured ? 0 : 1;
}
