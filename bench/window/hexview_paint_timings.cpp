// The hex view's painting as plain timings, on Linux (Qt) and as
// hexview_paint_timings.exe on Windows (the Win32 backend), so the two can
// be set side by side (bench/window/window_bench.sh): one paint of a 1 KiB
// and of a 16 MiB buffer, in turn, and one full repaint of the window as the
// system asks for it (invalidate everything, paint now).
//   hexview_paint_timings [ROUNDS]
// Prints one line per figure: name, min and median microseconds; then the
// ratio of the medians, 16 MiB over 1 KiB.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/hexview/hex_edit_base.h"
#include "hexview/bench_view.h"
#include "platform/ui/application.h"
#include "platform/ui/test_driver.h"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<CHexEditBase> MakeView(uint32_t length) {
    auto view = bench::MakeHexView(length);
    // In the middle of the buffer, with a selection across the rows shown.
    view->PlaceCaret(length / 2, true);
    ui::test::SendKey(*view, ui::Key::Down);
    ui::test::SendKey(*view, ui::Key::PageDown, ui::ModShift);
    ui::test::ProcessEvents();
    return view;
}

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void Print(const char* name, std::vector<double> us) {
    std::sort(us.begin(), us.end());
    std::printf("%s %.1f %.1f\n", name, us.front(), us[us.size() / 2]);
}

double Median(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    return us[us.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    ui::Application app(argc, argv);
    ui::test::SetCaretBlinking(false);
    auto small = MakeView(1024);
    auto large = MakeView(16u << 20);
    std::vector<double> smallUs, largeUs, repaintUs;
    for (int k = 0; k < rounds; ++k) {
        auto t0 = Clock::now();
        ui::test::RenderOffscreen(*small);
        auto t1 = Clock::now();
        ui::test::RenderOffscreen(*large);
        auto t2 = Clock::now();
        smallUs.push_back(Micros(t1 - t0));
        largeUs.push_back(Micros(t2 - t1));
        large->Invalidate();
        const auto t3 = Clock::now();
        large->UpdateNow();
        repaintUs.push_back(Micros(Clock::now() - t3));
    }
    Print("paint_1KiB", smallUs);
    Print("paint_16MiB", largeUs);
    Print("full_repaint_16MiB", repaintUs);
    std::printf("ratio_16MiB_over_1KiB %.3f\n", Median(largeUs) / Median(smallUs));
    return 0;
}
