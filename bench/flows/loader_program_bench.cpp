// A loader-path update of a 32 KiB image through the paced virtual RZ-510 at
// 115200: three passes, each with the loader downloaded afresh and run on the
// chip's emulated core. Reports wall / wire minimum (bytes both ways x 10
// bits / the rate each went at). Asserts nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "kelpie_api.h"
#include "platform/serial_port.h"
#include "tools/sim/virtual_target.h"

namespace {

void BM_LoaderUpdate32KiB(benchmark::State& state) {
    std::vector<uint8_t> image(0x8000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 13 + (i >> 8));

    double ratioSum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sim::TargetConfig config;
        config.part = "RZ-510";
        config.paced = true;
        sim::VirtualTarget target(config);
        const auto port = platform::SerialOpen(target.PortPath());
        int16_t progress = -1;
        int32_t stop = 0;
        JobRequest job{};
        job.linkKind = LinkCom;
        job.comHandle = port.fd;
        job.checkRate = 9600;
        job.baudRate = 115200;
        job.partIndex = 6;
        job.options[0] = 1;  // lock without a question
        job.options[1] = 1;
        job.buffer = image.data();
        job.bufferSize = int32_t(image.size());
        job.progress = &progress;
        job.stopFlag = &stop;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const int32_t result = UpdateMCU(&job);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        if (result != ResultPass) state.SkipWithError("the update failed");
        // Each byte at the rate its sender used: the line keeps that per byte.
        const double wire = target.Stats().wireSeconds;
        ratioSum += wall / wire;
        state.counters["wire_s"] = wire;
        state.counters["wall_s"] = wall;
        platform::SerialClose(port.fd);
        state.ResumeTiming();
    }
    state.counters["wall_over_wire"] = ratioSum / double(state.iterations());
}
BENCHMARK(BM_LoaderUpdate32KiB)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
