// Programming the largest boot-ROM image through the paced virtual target:
// how close the whole update comes to the time the bytes need on the wire.
// Reports wall / wire minimum (bytes both ways x 10 bits / baud, plus the
// fixed 600 ms pause of the rate switch). Asserts nothing.
#include "paced_update.h"

namespace {

void BM_ProgramLargestBootRomImage(benchmark::State& state) {
    sim::TargetConfig config;
    config.part = "RZ-335";  // the largest boot-ROM part
    config.protectedAtStart = true;  // no lock question
    std::vector<uint8_t> image(0x20800);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 37 + (i >> 9));
    // The whole exchange at 115200, the handshake included.
    RunPacedUpdate(state, config, 4, image, 115200, [](testsupport::PortJob&) {}, 0.6);
}
BENCHMARK(BM_ProgramLargestBootRomImage)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
