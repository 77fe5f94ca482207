// A loader-path update of a 32 KiB image through the paced virtual RZ-510 at
// 115200 and at 460800 (the argument): three passes, each with the loader downloaded afresh and run on the
// chip's emulated core. Reports wall / wire minimum (bytes both ways x 10
// bits at the rate each went at). Asserts nothing.
#include "sparse_update.h"
#include "paced_update.h"

namespace {

void BM_LoaderUpdate32KiB(benchmark::State& state) {
    sim::TargetConfig config;
    config.part = "RZ-510";
    std::vector<uint8_t> image(0x8000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 13 + (i >> 8));
    const int32_t rate = int32_t(state.range(0));
    RunPacedUpdate(state, config, 6, image, rate, [](testsupport::PortJob& port) {
        port.job.checkRate = 9600;
        port.job.options[0] = 1;  // lock without a question
        port.job.options[1] = 1;
    }, 0.0);
}
BENCHMARK(BM_LoaderUpdate32KiB)->Arg(115200)->Arg(460800)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// The same 32 KiB with 4 KiB of code at 0 and 2 KiB at the top, the rest 0xFF,
// its blank frames left out: 24 of 128 data frames go out.
void BM_LoaderUpdateSparse32KiB(benchmark::State& state) {
    sim::TargetConfig config;
    config.part = "RZ-510";
    std::vector<uint8_t> image(0x8000, 0xFF);
    for (size_t i = 0; i < image.size(); ++i)
        if (i < 0x1000 || i >= 0x7800) image[i] = uint8_t(i * 13 + (i >> 8));
    const int32_t rate = int32_t(state.range(0));
    RunPacedUpdate(state, config, 6, image, rate, [](testsupport::PortJob& port) {
        port.job.checkRate = 9600;
        port.job.options[0] = 1;
        port.job.options[1] = 1;
    }, 0.0, [&](JobRequest* job) { return bench::UpdateSkippingBlanks(job, state); });
}
BENCHMARK(BM_LoaderUpdateSparse32KiB)->Arg(115200)->Arg(460800)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace
