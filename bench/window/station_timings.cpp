// One station run from the window, timed: Kelpie_AP's station view over the
// sockets that Setting.ini's [Station] Sockets= names, its image loaded with
// Load, Start All (no lock), until every socket has ended. Prints the run's
// wall time and the longest time the UI thread was busy in one go (each turn
// of the event loop timed; the sockets' jobs run on threads of their own).
// Usage: station_timings Setting.ini image        (bench/window/station_bench)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/station/station_dlg.h"
#include "app/window/kelpie_ap_dlg.h"
#include "app/window/main_dialog_ids.h"
#include "host/settings/settings_file.h"
#include "kelpie_api.h"
#include "platform/ui/application.h"
#include "platform/ui/prompts.h"
#include "platform/ui/test_driver.h"
#include "platform/utf.h"

namespace uit = ui::test;
using Clock = std::chrono::steady_clock;
using namespace kelpie;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: station_timings Setting.ini image\n");
        return 2;
    }
    const std::string settings = argv[1];
    const std::u16string image = platform::Utf8ToUtf16(argv[2]);
    ui::Application app(argc, argv);
    ui::SetPromptResponder([&](const ui::Prompt& p) -> ui::PromptAnswer {
        switch (p.kind) {
            case ui::Prompt::Kind::MessageBox: return {ui::IDNO, std::nullopt};
            case ui::Prompt::Kind::OpenFile: return {ui::IDOK, image};
            case ui::Prompt::Kind::Dialog: uit::Click(*p.dialog, ui::IDOK); return {};
        }
        return {};
    });
    kelpie::CKelpie_APDlg window(settings);
    if (!window.Create()) return 1;
    uit::ShowAndActivate(window);
    uit::Click(window, IDC_LOAD);
    uit::ChooseMenuItem(window, IDM_STATION_VIEW);
    kelpie::CStationDlg* station = window.StationView();
    if (!station || station->Sockets().Size() == 0) return 1;
    uit::ShowAndActivate(*station);
    uit::ProcessEvents();

    const Clock::time_point start = Clock::now();
    uit::Click(*station, IDC_ST_START_ALL);
    double longestMs = 0;
    while (station->Running()) {
        const Clock::time_point turn = Clock::now();
        uit::ProcessEvents();
        longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(Clock::now() - turn).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the loop's idle wait
    }
    const double runMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    station->Refresh();
    size_t passed = 0;
    for (size_t i = 0; i < station->Sockets().Size(); ++i)
        passed += station->Sockets().Socket(i).View().phase == kelpie::SocketPhase::Pass;
    std::printf("sockets=%zu passed=%zu run_ms=%.1f longest_ui_ms=%.2f\n", station->Sockets().Size(), passed, runMs,
                longestMs);
    ui::SetPromptResponder({});
    window.Destroy();
    return passed == station->Sockets().Size() ? 0 : 1;
}
