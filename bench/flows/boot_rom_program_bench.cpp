// Programming the largest boot-ROM image through the paced virtual target:
// how close the whole update comes to the time the bytes need on the wire.
// Reports wall / wire minimum (bytes both ways x 10 bits / baud, plus the
// fixed 600 ms pause of the rate switch). Asserts nothing.
#include "sparse_update.h"
#include "paced_update.h"

namespace {

void BM_ProgramLargestBootRomImage(benchmark::State& state) {
    sim::TargetConfig config;
    config.part = bench::kLargestBootRomPart;
    config.protectedAtStart = true;  // no lock question
    std::vector<uint8_t> image = bench::LargestBootRomImage();
    // The whole exchange at 115200, the handshake included.
    RunPacedUpdate(state, config, bench::kLargestBootRomPartIndex, image, bench::kLargestBootRomRate,
                   [](testsupport::PortJob&) {}, bench::kRateSwitchPauseSeconds);
}
BENCHMARK(BM_ProgramLargestBootRomImage)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// The same part with a sparse image, its blank blocks left out: the wire
// minimum is then that of the blocks that carry data, the handshake and the
// rate switch's pause.
void BM_ProgramSparseBootRomImage(benchmark::State& state) {
    sim::TargetConfig config;
    config.part = bench::kLargestBootRomPart;
    config.protectedAtStart = true;
    std::vector<uint8_t> image = bench::SparseBootRomImage();
    RunPacedUpdate(state, config, bench::kLargestBootRomPartIndex, image, bench::kLargestBootRomRate,
                   [](testsupport::PortJob&) {}, bench::kRateSwitchPauseSeconds,
                   [&](JobRequest* job) { return bench::UpdateSkippingBlanks(job, state); });
}
BENCHMARK(BM_ProgramSparseBootRomImage)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace
