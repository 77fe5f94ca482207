// program_bench.exe COMn: one update of the largest boot-ROM image on the
// port, timed around the library call alone; prints "wall_s=<seconds> result=<code>".
#include <chrono>
#include <cstdio>
#include <string>

#include "largest_boot_rom_update.h"
#include "support/port_job.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: program_bench COMn\n");
        return 2;
    }
    std::vector<uint8_t> image = bench::LargestBootRomImage();
    testsupport::PortJob port(argv[1], bench::kLargestBootRomPartIndex, image, bench::kLargestBootRomRate,
                              bench::kLargestBootRomRate);
    if (port.job.comHandle == platform::kNoSerialHandle) {
        std::fprintf(stderr, "program_bench: cannot open %s\n", argv[1]);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const int32_t result = UpdateMCU(&port.job);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("wall_s=%.3f result=%d\n", wall, int(result));
    return result == ResultPass ? 0 : 1;
}
