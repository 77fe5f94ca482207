// One update through a paced virtual target per iteration, timed against the
// least time its bytes need on the wire.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

#include "support/port_job.h"
#include "tools/sim/virtual_target.h"

// How an iteration calls the library: UpdateMCU unless a benchmark says otherwise.
using UpdateCall = std::function<int32_t(JobRequest*)>;

inline void RunPacedUpdate(benchmark::State& state, sim::TargetConfig config, int32_t partIndex,
                           std::vector<uint8_t>& image, int32_t rate,
                           const std::function<void(testsupport::PortJob&)>& adjust, double fixedPauses,
                           const UpdateCall& update = UpdateMCU) {
    config.paced = true;
    double ratioSum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sim::VirtualTarget target(config);
        testsupport::PortJob port(target.PortPath(), partIndex, image, rate, rate);
        adjust(port);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const int32_t result = update(&port.job);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        if (result != ResultPass) state.SkipWithError("the update failed");
        const double wire = target.Stats().wireSeconds + fixedPauses;
        ratioSum += wall / wire;
        state.counters["wire_s"] = wire;
        state.counters["wall_s"] = wall;
        state.ResumeTiming();
    }
    state.counters["wall_over_wire"] = ratioSum / double(state.iterations());
}
