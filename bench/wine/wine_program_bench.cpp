// The largest boot-ROM update through the paced virtual target, natively and
// under Wine (program_bench.exe on a COM port that leads to the target's
// pseudo-terminal), each as wall time over the wire minimum. Asserts nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "largest_boot_rom_update.h"
#include "support/port_job.h"
#include "tools/sim/virtual_target.h"
#include "windows/wine_port.h"

namespace {

// Both runs get their target from this config, so the native and the Wine update see the same part
// and the same pacing.
sim::TargetConfig PacedTarget() {
    sim::TargetConfig config;
    config.part = bench::kLargestBootRomPart;
    config.protectedAtStart = true;  // no lock question
    config.paced = true;
    return config;
}

// The wire minimum: the target's own count of wire time plus the fixed rate-switch pause, used as
// the denominator of wall/wire.
double WireSeconds(const sim::VirtualTarget& target) {
    return target.Stats().wireSeconds + bench::kRateSwitchPauseSeconds;
}

// < 0 when the update failed.
double NativeWall(sim::VirtualTarget& target) {
    std::vector<uint8_t> image = bench::LargestBootRomImage();
    testsupport::PortJob port(target.PortPath(), bench::kLargestBootRomPartIndex, image, bench::kLargestBootRomRate,
                              bench::kLargestBootRomRate);
    // Only the library call is timed; building the image and opening the port fall outside.
    const auto start = std::chrono::steady_clock::now();
    const int32_t result = UpdateMCU(&port.job);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result == ResultPass ? wall : -1;
}

double WineWall(sim::VirtualTarget& target) {
    // Maps the target's pseudo-terminal to a COM port of the prefix; an empty name means no port,
    // and the run counts as failed.
    winetest::WinePort com(KELPIE_WINEPREFIX, target.PortPath());
    if (com.Name().empty()) return -1;
    std::string command;
    for (const std::string& entry : winetest::WineEnvironment(KELPIE_WINEPREFIX)) command += entry + " ";
    command += std::string("'") + KELPIE_WINE + "' '" + KELPIE_PROGRAM_BENCH_EXE + "' " + com.Name() + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return -1;
    double wall = -1;
    int result = 0;
    char line[256];
    // Keeps the last matching line; a result other than pass sets -1, and so does a nonzero exit
    // of the Wine process.
    while (std::fgets(line, sizeof line, out))
        if (std::sscanf(line, "wall_s=%lf result=%d", &wall, &result) == 2 && result != ResultPass) wall = -1;
    return pclose(out) == 0 ? wall : -1;
}

}  // namespace

int main() {
    std::printf("%-8s %10s %10s %10s\n", "run", "wall_s", "wire_s", "wall/wire");
    for (const bool wine : {false, true}) {
        // A new target for each side, so the stats read after the run count only that side's
        // traffic.
        sim::VirtualTarget target(PacedTarget());
        if (!target.Ok()) {
            std::fprintf(stderr, "wine_program_bench: %s\n", target.Error().c_str());
            return 1;
        }
        const double wall = wine ? WineWall(target) : NativeWall(target);
        const char* name = wine ? "wine" : "linux";
        if (wall < 0) {
            std::printf("%-8s the update failed\n", name);
            continue;
        }
        const double wire = WireSeconds(target);
        std::printf("%-8s %10.2f %10.2f %10.3f\n", name, wall, wire, wall / wire);
    }
    return 0;
}
