// Programming the largest boot-ROM image through the paced virtual target:
// how close the whole update comes to the time the bytes need on the wire.
// Reports wall / wire minimum (bytes both ways x 10 bits / baud, plus the
// fixed 600 ms pause of the rate switch). Asserts nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "kelpie_api.h"
#include "platform/serial_port.h"
#include "tools/sim/virtual_target.h"

namespace {

void BM_ProgramLargestBootRomImage(benchmark::State& state) {
    constexpr int32_t kBaud = 115200;
    constexpr size_t kImageSize = 0x20800;  // RZ-335, the largest boot-ROM part
    std::vector<uint8_t> image(kImageSize);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 37 + (i >> 9));

    double ratioSum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sim::TargetConfig config;
        config.part = "RZ-335";
        config.paced = true;
        config.protectedAtStart = true;  // no lock question
        sim::VirtualTarget target(config);
        const auto port = platform::SerialOpen(target.PortPath());
        int16_t progress = -1;
        int32_t stop = 0;
        JobRequest job{};
        job.linkKind = LinkCom;
        job.comHandle = port.fd;
        job.checkRate = kBaud;
        job.baudRate = kBaud;
        job.partIndex = 4;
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
        const sim::LineStats stats = target.Stats();
        const double wire = stats.wireSeconds + 0.6;
        ratioSum += wall / wire;
        state.counters["wire_s"] = wire;
        state.counters["wall_s"] = wall;
        platform::SerialClose(port.fd);
        state.ResumeTiming();
    }
    state.counters["wall_over_wire"] = ratioSum / double(state.iterations());
}
BENCHMARK(BM_ProgramLargestBootRomImage)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace

