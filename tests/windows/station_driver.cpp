// Kelpie_AP's station view on Windows, driven through the layer's test
// driver over the COM ports that Setting.ini's [Station] Sockets= names (the
// virtual targets of the Linux build are behind them). Prints what each tile
// says; the Linux side (wine_station_test.cpp) judges it and the targets.
// Usage: station_driver.exe MODE Setting.ini image picture
//   run       Start All (the lock question answered No), a picture while a
//             socket still programs and one more has passed, the tiles when
//             every socket has ended, a picture; then in Chinese, and a picture
//   stop      Start All, Stop All once every socket programs
//   absent=N  Start All; the tiles once every socket but N has ended while N
//             waits for its board; then Stop All
//   restart   untick the first socket, leave the program in the station view,
//             start the window again: the view and its one socket come back
// Exits 0 when it saw what it waited for, 1 when it did not, 2 on a usage error.
#include <cstdio>
#include <string>

#include "app/station/station_dlg.h"
#include "app/window/kelpie_ap_dlg.h"
#include "app/window/main_dialog_ids.h"
#include "host/settings/settings_file.h"
#include "platform/ui/application.h"
#include "platform/ui/prompts.h"
#include "platform/ui/test_driver.h"
#include "platform/utf.h"
#include "support/part_index.h"

namespace uit = ui::test;
using testsupport::PartIndexOf;
using namespace kelpie;

namespace {

constexpr int kJobLimitMs = 120000;

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }


void PrintTiles(CStationDlg& s, const char* when) {
    s.Refresh();
    std::printf("%s\n", when);
    for (size_t i = 0; i < s.Sockets().Size(); ++i) {
        const TileWords w = WordsOf(s.Tile(i).Content());
        std::printf("tile %zu: %s | %s | %s | %s\n", i, s.Sockets().Socket(i).Port().c_str(), Utf8(w.state).c_str(),
                    Utf8(w.detail).c_str(), Utf8(w.counts).c_str());
    }
    std::printf("totals: %s\nyield: %s\n", Utf8(TotalsLine(s.Totals().Content())).c_str(),
                Utf8(YieldLine(s.Totals().Content())).c_str());
}

bool AllIn(CStationDlg& s, SocketPhase phase) {
    for (size_t i = 0; i < s.Sockets().Size(); ++i)
        if (s.Tile(i).Content().view.phase != phase) return false;
    return true;
}

// The station view of a window made from the settings; null when it does not open.
CStationDlg* OpenStation(CKelpie_APDlg& window, bool fromMenu) {
    if (!window.Create()) return nullptr;
    uit::ShowAndActivate(window);
    if (fromMenu) uit::ChooseMenuItem(window, IDM_STATION_VIEW);
    if (!uit::WaitUntil([&] { return window.StationView() != nullptr; }, kJobLimitMs)) return nullptr;
    uit::ShowAndActivate(*window.StationView());
    return window.StationView();
}

int Restart(const std::string& settings) {
    auto window = std::make_unique<CKelpie_APDlg>(settings);
    CStationDlg* s = OpenStation(*window, true);
    if (!s) return 1;
    std::printf("sockets before: %zu\n", s->Sockets().Size());
    // The first ticked offer is the first socket.
    const auto& offers = s->Offers();
    for (size_t i = 0; i < offers.size(); ++i) {
        if (offers[i].choice.port != s->Sockets().Socket(0).Port()) continue;
        uit::Click(*s, IDC_ST_TICK_FIRST + int(i));
        break;
    }
    uit::Click(*window, IDC_EXIT);
    window.reset();
    window = std::make_unique<CKelpie_APDlg>(settings);
    s = OpenStation(*window, false);
    if (!s) return 1;
    std::printf("sockets after: %zu\n", s->Sockets().Size());
    for (size_t i = 0; i < s->Sockets().Size(); ++i) std::printf("socket %zu: %s\n", i, s->Sockets().Socket(i).Port().c_str());
    uit::Click(*s, IDC_ST_MAIN_WINDOW);
    const bool back = uit::WaitUntil([&] { return window->StationView() == nullptr; }, kJobLimitMs);
    std::printf("main window: %s\n", back ? "back" : "not back");
    window->Destroy();
    return back ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 5 ? argv[1] : "";
    const bool absent = mode.starts_with("absent=");
    if (mode != "run" && mode != "stop" && mode != "restart" && !absent) {
        std::fprintf(stderr, "usage: station_driver run|stop|absent=N|restart Setting.ini image picture\n");
        return 2;
    }
    const std::string settings = argv[2];
    const std::u16string image = platform::Utf8ToUtf16(argv[3]);
    const std::string picture = argv[4];
    // The targets are RZ-310s.
    if (!SettingsFile(settings).SetLastPartNo(PartIndexOf(u"RZ-310"))) return 1;
    ui::Application app(argc, argv);
    uit::SetCaretBlinking(false);
    int boxes = 0;
    ui::SetPromptResponder([&](const ui::Prompt& p) -> ui::PromptAnswer {
        switch (p.kind) {
            case ui::Prompt::Kind::MessageBox: ++boxes; return {ui::IDNO, std::nullopt};  // no lock
            case ui::Prompt::Kind::OpenFile: return {ui::IDOK, image};
            case ui::Prompt::Kind::Dialog: uit::Click(*p.dialog, ui::IDOK); return {};  // the code area
        }
        return {};
    });
    if (mode == "restart") {
        const int status = Restart(settings);
        ui::SetPromptResponder({});
        return status;
    }

    CKelpie_APDlg window(settings);
    if (!window.Create()) return 1;
    uit::ShowAndActivate(window);
    uit::Click(window, IDC_LOAD);
    uit::ChooseMenuItem(window, IDM_STATION_VIEW);
    CStationDlg* station = window.StationView();
    if (!station) return 1;
    CStationDlg& s = *station;
    uit::ShowAndActivate(s);
    uit::Click(s, IDC_ST_START_ALL);
    bool seen = true;
    if (mode == "run") {
        // Mid-run, when the run has one: a socket still at work, another passed.
        const auto midRun = [&] {
            bool working = false, passed = false;
            for (size_t i = 0; i < s.Sockets().Size(); ++i) {
                const SocketPhase phase = s.Tile(i).Content().view.phase;
                working = working || phase == SocketPhase::Programming;
                passed = passed || phase == SocketPhase::Pass;
            }
            return working && passed;
        };
        uit::WaitUntil([&] { return midRun() || !s.Running(); }, kJobLimitMs);
        if (midRun()) {
            uit::CaptureToPng(s, picture + "_mid_run.png");
            uit::ChooseMenuItem(window, IDM_CHINESE);
            uit::CaptureToPng(s, picture + "_mid_run_chinese.png");
            uit::ChooseMenuItem(window, IDM_ENGLISH);
        }
        seen = uit::WaitUntil([&] { return !s.Running(); }, kJobLimitMs);
        PrintTiles(s, "ended");
        seen = uit::CaptureToPng(s, picture + "_end.png") && seen;
        uit::ChooseMenuItem(window, IDM_CHINESE);
        PrintTiles(s, "in Chinese");
        seen = uit::CaptureToPng(s, picture + "_chinese.png") && seen;
    } else if (mode == "stop") {
        seen = uit::WaitUntil([&] { return AllIn(s, SocketPhase::Programming); }, kJobLimitMs);
        uit::Click(s, IDC_ST_STOP_ALL);
        seen = uit::WaitUntil([&] { return !s.Running(); }, kJobLimitMs) && seen;
        PrintTiles(s, "stopped");
    } else {
        const size_t missing = size_t(std::atoi(mode.c_str() + 7));
        seen = uit::WaitUntil(
            [&] {
                for (size_t i = 0; i < s.Sockets().Size(); ++i) {
                    const SocketPhase phase = s.Tile(i).Content().view.phase;
                    if (i == missing ? phase != SocketPhase::Waiting : s.Sockets().Socket(i).Running()) return false;
                }
                return true;
            },
            kJobLimitMs);
        PrintTiles(s, "others ended");
        seen = uit::CaptureToPng(s, picture + ".png") && seen;
        uit::Click(s, IDC_ST_STOP_ALL);
        seen = uit::WaitUntil([&] { return !s.Running(); }, kJobLimitMs) && seen;
    }
    std::printf("boxes: %d\n", boxes);
    std::fflush(stdout);
    ui::SetPromptResponder({});
    window.Destroy();
    return seen ? 0 : 1;
}
