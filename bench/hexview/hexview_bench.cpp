// Painting the hex view over a small and a large buffer, and paging through the
// large one with the keyboard. Painting draws only the rows shown, so its cost
// should not depend on the buffer's size: the ratio printed at the end says how
// close it comes (1.0 is no dependence at all).
#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/hexview/hex_edit_base.h"
#include "bench_view.h"
#include "platform/ui/application.h"
#include "platform/ui/test_driver.h"

namespace {

constexpr uint32_t kSmall = 1024;
constexpr uint32_t kLarge = 16u << 20;
double lastRatio = 0.0;

using bench::MakeHexView;

void BM_Paint(benchmark::State& state) {
    const auto length = uint32_t(state.range(0));
    auto view = MakeHexView(length);
    // In the middle of the buffer, with a selection across the rows shown.
    view->PlaceCaret(length / 2, true);
    ui::test::SendKey(*view, ui::Key::Down);
    ui::test::SendKey(*view, ui::Key::PageDown, ui::ModShift);
    ui::test::ProcessEvents();
    for (auto _ : state) ui::test::RenderOffscreen(*view);
    state.SetLabel(std::to_string(length) + " bytes");
}
BENCHMARK(BM_Paint)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

// Both sizes painted in turn in one loop, so drift of the machine hits both alike.
void BM_PaintRatio(benchmark::State& state) {
    auto small = MakeHexView(kSmall);
    auto large = MakeHexView(kLarge);
    small->PlaceCaret(kSmall / 2, true);
    large->PlaceCaret(kLarge / 2, true);
    using Clock = std::chrono::steady_clock;
    Clock::duration smallTime{}, largeTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        ui::test::RenderOffscreen(*small);
        auto t1 = Clock::now();
        ui::test::RenderOffscreen(*large);
        auto t2 = Clock::now();
        smallTime += t1 - t0;
        largeTime += t2 - t1;
    }
    const double ratio = smallTime.count() > 0 ? double(largeTime.count()) / double(smallTime.count()) : 0.0;
    state.counters["16MiB/1KiB"] = ratio;
    lastRatio = ratio;
}
BENCHMARK(BM_PaintRatio)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PageDownAndPaint16MiB(benchmark::State& state) {
    auto view = MakeHexView(kLarge);
    view->PlaceCaret(0, true);
    uint64_t pages = 0;
    for (auto _ : state) {
        if (view->Fields().caretPos + 16 >= kLarge) {
            state.PauseTiming();
            ui::test::SendKey(*view, ui::Key::Home);
            state.ResumeTiming();
        }
        ui::test::SendKey(*view, ui::Key::PageDown);
        ui::test::RenderOffscreen(*view);
        ++pages;
    }
    state.counters["bytes/page"] = double(uint32_t(view->Fields().rows - 1) * 16);
    state.SetItemsProcessed(int64_t(pages));
}
BENCHMARK(BM_PageDownAndPaint16MiB)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ui::Application app(argc, argv);
    ui::test::SetCaretBlinking(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (lastRatio > 0) std::printf("paint time 16 MiB / 1 KiB, side by side: %.3f (goal: at most 1.2)\n", lastRatio);
    benchmark::Shutdown();
    return 0;
}
