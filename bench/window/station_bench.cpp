// The station view's figures: 8 sockets from the window against 1, each a
// paced virtual target (the wire's own time), natively and, when a Windows
// build is named, as station_timings.exe under Wine with each target behind a
// COM port of the prefix. Prints the median run of RUNS, the 8-over-1 ratio,
// and the longest time the UI thread was busy in one go. Asserts nothing.
//   station_bench [RUNS]   (Wine needs KELPIE_WINE_DISPLAY or DISPLAY)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/pattern.h"
#include "support/temp_dir.h"
#include "tools/sim/virtual_target.h"
#ifdef KELPIE_STATION_TIMINGS_EXE
#include "windows/wine_port.h"
#endif

namespace {

struct Run {
    double runMs = -1;
    double longestUiMs = -1;
};

Run Once(const std::string& command) {
    FILE* out = popen(command.c_str(), "r");
    if (!out) return {};
    Run run;
    size_t sockets = 0, passed = 0;
    char line[256];
    while (std::fgets(line, sizeof line, out))
        std::sscanf(line, "sockets=%zu passed=%zu run_ms=%lf longest_ui_ms=%lf", &sockets, &passed, &run.runMs,
                    &run.longestUiMs);
    if (pclose(out) != 0 || passed != sockets) return {};
    return run;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    testsupport::TempDir dir;
    const std::vector<uint8_t> image = testsupport::Pattern(28 * 1024);
    const std::string imageFile = dir.File("image.bin");
    testsupport::WriteFile(imageFile, std::string(image.begin(), image.end()));

    std::vector<std::unique_ptr<sim::VirtualTarget>> targets;
    for (int i = 0; i < 8; ++i) {
        sim::TargetConfig config;
        config.paced = true;
        config.freshBoardAfterFinish = true;
        targets.push_back(std::make_unique<sim::VirtualTarget>(config));
        if (!targets.back()->Ok()) {
            std::fprintf(stderr, "station_bench: %s\n", targets.back()->Error().c_str());
            return 1;
        }
    }
    // Setting.ini for the first n sockets, named by `port`.
    auto settings = [&](size_t n, const std::string& name, auto port) {
        std::string sockets;
        for (size_t i = 0; i < n; ++i) sockets += (i ? "|" : "") + port(i);
        const std::string file = dir.File(name);
        testsupport::WriteFile(file, "[Log]\nEnabled=0\n[Station]\nSockets=" + sockets + "\n");
        return file;
    };

    struct Side {
        const char* name;
        std::string command;  // the program and its environment, before its arguments
        std::vector<std::string> ports;
    };
    std::vector<Side> sides;
    sides.push_back({"linux", "QT_QPA_PLATFORM=offscreen '" KELPIE_STATION_TIMINGS "'", {}});
    for (const auto& t : targets) sides.back().ports.push_back(t->PortPath());
#ifdef KELPIE_STATION_TIMINGS_EXE
    std::vector<std::unique_ptr<winetest::WinePort>> coms;
    const char* display = std::getenv("KELPIE_WINE_DISPLAY");
    if (!display || !*display) display = std::getenv("DISPLAY");
    if (display && *display) {
        std::string env;
        for (const std::string& entry : winetest::WineEnvironment(KELPIE_WINEPREFIX)) env += entry + " ";
        sides.push_back({"wine", env + "DISPLAY=" + display + " '" KELPIE_WINE "' '" KELPIE_STATION_TIMINGS_EXE "'", {}});
        for (const auto& t : targets) {
            coms.push_back(std::make_unique<winetest::WinePort>(KELPIE_WINEPREFIX, t->PortPath()));
            sides.back().ports.push_back(coms.back()->Name());
        }
    }
#endif

    std::printf("%-6s %8s %14s %14s %10s %18s\n", "side", "sockets", "run_ms median", "per board ms", "8 / 1",
                "longest UI ms");
    for (const Side& side : sides) {
        double one = -1;
        for (size_t n : {1u, 8u}) {
            const std::string ini =
                settings(n, std::string(side.name) + std::to_string(n) + ".ini", [&](size_t i) { return side.ports[i]; });
            std::vector<double> times;
            double longest = 0;
            for (int r = 0; r < runs; ++r) {
                const Run run = Once(side.command + " '" + ini + "' '" + imageFile + "' 2>/dev/null");
                if (run.runMs < 0) continue;
                times.push_back(run.runMs);
                longest = std::max(longest, run.longestUiMs);
            }
            if (times.empty()) {
                std::printf("%-6s %8zu   every run failed\n", side.name, n);
                continue;
            }
            const double median = Median(times);
            if (n == 1) one = median;
            std::printf("%-6s %8zu %14.0f %14.0f %10s %18.1f\n", side.name, n, median, median / double(n),
                        n == 8 && one > 0 ? std::to_string(median / one).substr(0, 5).c_str() : "", longest);
        }
    }
    return 0;
}
