// kelpie update on many ports at once, each with a paced virtual RZ-310 (a
// 4 KiB image at 115200: about a second a pass), against the same update on
// one port. For each count of ports, in rounds so that a busy moment of the
// machine shows as spread: the wall time of the whole command over that of one
// board, the passes' own times as kelpie reports them (so what lies outside
// the passes shows), and where the processor time went: the kelpie process
// with its port threads (its CPU and peak memory, per port) and the virtual
// targets (threads of this process), apart.
// With --wine, kelpie.exe of the Windows build under Wine instead, each
// target's pseudo-terminal a COM port of the prefix (built when a Windows
// build is named; a wineserver already running keeps its start out of the
// figures, as one warm-up run does the prefix's). Under Wine the process that
// Linux sees is Wine's loader: its CPU is the program's, but not the
// wineserver's.
//
// Beside each count, the floor of threads on this machine: one process
// starting as many bare threads at once, each only waiting out a pass.
//
//   ports_bench [--ports 1,8,32,64,128] [--rounds 3] [--wine]
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/sim/virtual_target.h"
#ifdef KELPIE_EXE
#include "tests/windows/wine_port.h"
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double wall = 0;
    std::vector<double> passes;  // seconds of each pass, from the JSON document
    size_t passed = 0;
    double parentCpu = 0;        // the kelpie process with its port threads
    long parentPeakKiB = 0;
    double childCpu = 0;         // processes it started, as reaped (none but under Wine)
    double targetCpu = 0;        // this process: the virtual targets' threads
};

double CpuSeconds(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// utime + stime of a process, from /proc (a zombie still has them).
double ProcessCpu(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

long PeakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

std::vector<double> NumbersAfter(const std::string& text, const std::string& key) {
    std::vector<double> out;
    for (size_t at = 0; (at = text.find(key, at)) != std::string::npos; at += key.size())
        out.push_back(std::atof(text.c_str() + at + key.size()));
    return out;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

bool wine = false;

// The program and the environment of a run: kelpie, or kelpie.exe under Wine.
std::vector<std::string> Program() {
#ifdef KELPIE_EXE
    if (wine) return {KELPIE_WINE, KELPIE_EXE};
#endif
    return {KELPIE_PATH};
}

std::vector<std::string> Environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
#ifdef KELPIE_EXE
    if (wine)
        for (const std::string& entry : winetest::WineEnvironment(KELPIE_WINEPREFIX)) env.push_back(entry);
#endif
    return env;
}

bool RunOnce(unsigned ports, const std::string& image, const std::string& jsonPath, Run& run) {
    sim::TargetConfig config;
    config.paced = true;
    config.protectedAtStart = true;  // no lock question
    config.statusByte = 0x03;
    std::vector<std::unique_ptr<sim::VirtualTarget>> targets;
    std::vector<std::string> args = Program();
    for (const char* a : {"update", "-p", "RZ-310", "--no-lock", "--no-log", "--json"}) args.push_back(a);
#ifdef KELPIE_EXE
    std::vector<std::unique_ptr<winetest::WinePort>> coms;
#endif
    for (unsigned i = 0; i < ports; ++i) {
        targets.push_back(std::make_unique<sim::VirtualTarget>(config));
        if (!targets.back()->Ok()) {
            std::fprintf(stderr, "target %u: %s\n", i, targets.back()->Error().c_str());
            return false;
        }
        args.push_back("-P");
        args.push_back(targets.back()->PortPath());
#ifdef KELPIE_EXE
        if (wine) {
            coms.push_back(std::make_unique<winetest::WinePort>(KELPIE_WINEPREFIX, targets.back()->PortPath()));
            if (coms.back()->Name().empty()) return false;
            args.back() = coms.back()->Name();
        }
#endif
    }
    args.push_back(image);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = Environment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, jsonPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    rusage selfBefore{};
    getrusage(RUSAGE_SELF, &selfBefore);
    const auto start = Clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) {
        posix_spawn_file_actions_destroy(&files);
        return false;
    }
    posix_spawn_file_actions_destroy(&files);
    // Samples its memory until it has ended, bounded at ten minutes.
    siginfo_t info{};
    for (int i = 0; i < 60000; ++i) {
        info.si_pid = 0;
        if (waitid(P_PID, pid_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
        run.parentPeakKiB = std::max(run.parentPeakKiB, PeakKiB(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.wall = std::chrono::duration<double>(Clock::now() - start).count();
    run.parentCpu = ProcessCpu(pid);
    int status = 0;
    rusage children{};
    if (wait4(pid, &status, 0, &children) != pid) return false;
    run.childCpu = std::max(0.0, CpuSeconds(children) - run.parentCpu);
    rusage selfAfter{};
    getrusage(RUSAGE_SELF, &selfAfter);
    run.targetCpu = CpuSeconds(selfAfter) - CpuSeconds(selfBefore);

    std::ifstream json(jsonPath);
    const std::string text((std::istreambuf_iterator<char>(json)), std::istreambuf_iterator<char>());
    run.passes = NumbersAfter(text, "\"seconds\":");
    run.passed = Count(text, "\"code\":101");
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.passed == ports;
}

// The thread model alone: n threads started at once, each waiting out a pass
// and ending, as a port thread does with none of its work. Its wall time over
// that of one shows what one thread per port costs on this machine before
// kelpie does anything.
double FloorOnce(unsigned n, double passSeconds) {
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < n; ++i)
        threads.emplace_back([passSeconds] { std::this_thread::sleep_for(std::chrono::duration<double>(passSeconds)); });
    for (std::thread& t : threads) t.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::vector<unsigned> PortCounts(const char* list) {
    std::vector<unsigned> counts;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        if (const unsigned n = unsigned(std::strtoul(item.c_str(), nullptr, 10)); n >= 1 && n <= 256) counts.push_back(n);
    return counts;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<unsigned> counts = {1, 8, 32, 64, 128};
    unsigned rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--ports" && i + 1 < argc) {
            counts = PortCounts(argv[++i]);
        } else if (a == "--rounds" && i + 1 < argc) {
            rounds = unsigned(std::clamp(std::atoi(argv[++i]), 1, 20));
#ifdef KELPIE_EXE
        } else if (a == "--wine") {
            wine = true;
#endif
        } else {
            std::fputs("usage: ports_bench [--ports 1,8,32,64,128] [--rounds 3] [--wine]\n",
                       a == "--help" ? stdout : stderr);
            return a == "--help" ? 0 : 2;
        }
    }
    if (counts.empty() || counts.front() != 1) counts.insert(counts.begin(), 1);  // the yardstick

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ports-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string image = (folder / "app.bin").string();
    {
        std::ofstream out(image, std::ios::binary);
        for (int i = 0; i < 4096; ++i) out.put(char(i * 37 + (i >> 9)));
    }
    const std::string jsonPath = (folder / "run.json").string();

    // walls[count index][round]
    std::vector<std::vector<Run>> runs(counts.size());
    std::vector<std::vector<double>> floors(counts.size());
    bool ok = true;
    if (wine) {
        Run warmUp;  // the prefix's first program starts its services
        ok = RunOnce(1, image, jsonPath, warmUp);
        if (!ok) std::fprintf(stderr, "the warm-up run under Wine failed\n");
    }
    for (unsigned r = 0; r < rounds && ok; ++r) {
        for (size_t c = 0; c < counts.size() && ok; ++c) {
            Run run;
            ok = RunOnce(counts[c], image, jsonPath, run);
            if (!ok) std::fprintf(stderr, "%u ports: not every board passed\n", counts[c]);
            runs[c].push_back(run);
            // The floor waits out the pass one board took in this round.
            if (ok && !wine && !runs[0].back().passes.empty())
                floors[c].push_back(FloorOnce(counts[c], runs[0].back().passes.front()));
        }
    }
    std::filesystem::remove_all(folder);
    if (!ok) return 1;

    std::vector<double> one;
    for (const Run& run : runs[0]) one.push_back(run.wall);
    const double oneMedian = Median(one);
    const double floorOne = Median(floors[0]);
    std::printf("%5s %8s %8s %8s %8s %10s %10s %10s %10s %9s %9s %10s\n", "ports", "wall min", "median", "x one",
                "floor x", "pass med", "pass max", "outside", "kelpie cpu", "per port", "peak KiB", "sims cpu");
    for (size_t c = 0; c < counts.size(); ++c) {
        std::vector<double> walls, passes, outside, parentCpu, peak, others;
        for (const Run& run : runs[c]) {
            walls.push_back(run.wall);
            passes.insert(passes.end(), run.passes.begin(), run.passes.end());
            outside.push_back(run.wall - (run.passes.empty() ? 0 : *std::max_element(run.passes.begin(), run.passes.end())));
            parentCpu.push_back(run.parentCpu);
            peak.push_back(double(run.parentPeakKiB));
            others.push_back(run.targetCpu);
        }
        const double passMax = passes.empty() ? 0 : *std::max_element(passes.begin(), passes.end());
        const double floor = floorOne > 0 ? Median(floors[c]) / floorOne : 0;
        std::printf("%5u %8.3f %8.3f %8.2f %8.2f %10.3f %10.3f %10.3f %10.3f %9.4f %9.0f %10.2f\n", counts[c],
                    *std::min_element(walls.begin(), walls.end()), Median(walls), Median(walls) / oneMedian, floor,
                    Median(passes), passMax, Median(outside), Median(parentCpu), Median(parentCpu) / counts[c],
                    Median(peak), Median(others));
    }
    std::printf("(x one: median wall over one board's median; floor x: the same for as many bare threads of\n"
                " one process, started together, each waiting out one board's pass: what one thread per port\n"
                " costs this machine, 0 under Wine; outside: wall minus the longest pass; kelpie cpu: the\n"
                " kelpie process with all its port threads, s, and per port; peak KiB: its peak resident\n"
                " memory; sims cpu: the virtual targets' CPU s, apart)\n");
    if (wine) {
        for (size_t c = 0; c < counts.size(); ++c) {
            std::vector<double> children;
            for (const Run& run : runs[c]) children.push_back(run.childCpu);
            std::printf("%u ports: CPU of the processes Wine started %.2f s (median)\n", counts[c], Median(children));
        }
    }
    return 0;
}
