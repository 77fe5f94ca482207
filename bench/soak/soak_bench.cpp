// A soak run of the repeat loop: board after board on several ports at once,
// each port in a process of its own (the library serves one job at a time per
// process, as kelpie runs several ports), every port with a virtual target
// that puts a fresh board on the bed before each pass. On about 1 % of the
// boards a fault is injected: the erase refused, a program block sent again,
// a board that keeps its identity back until the operator presses Stop, or the
// port pulled mid-programming and plugged in again. At the end every pass is
// accounted for against what was injected, with the resident memory of each
// port's process at the start and at the end and the longest pass.
//
//   soak_bench [--boards N] [--ports P] [--fault-permille F] [--seed S]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kelpie_api.h"
#include "platform/serial_port.h"
#include "tools/sim/virtual_target.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

enum Injected { None, EraseRefused, BlockResent, Silent, Unplugged, kInjectedKinds };
const char* const kInjectedNames[] = {"none", "erase refused", "block sent again", "silent until Stop",
                                      "port pulled"};
// What each injected fault must end as.
const int32_t kExpected[] = {ResultPass, ResultEraseFailed, ResultPass, ResultStopped, ResultProgramFailed};

constexpr int32_t kRz310 = 0;
constexpr size_t kImageSize = 4096 + 512;  // three program blocks

struct PortReport {
    uint64_t injected[kInjectedKinds] = {};
    uint64_t asExpected[kInjectedKinds] = {};
    uint64_t unexpected = 0;  // a result that is not what the board's fault gives
    uint64_t wrongFlash = 0;  // a pass whose board does not hold the image
    uint64_t passes = 0;
    uint64_t failures = 0;
    double longestPassSeconds = 0;
    long rssStartKiB = 0;
    uint64_t rssStartBoards = 0;  // boards done when rssStartKiB was read
    long rssEndKiB = 0;
};

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool EventSeen(const sim::TargetView& v, sim::EventKind kind, bool silenced) {
    for (const sim::Event& e : v.events)
        if (e.kind == kind && e.silenced == silenced) return true;
    return false;
}

// The boards of one port, in this process.
PortReport RunPort(uint64_t boards, unsigned permille, uint32_t seed) {
    PortReport report;
    std::mt19937 random(seed);
    std::vector<uint8_t> image(kImageSize);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 131 + seed);

    sim::TargetConfig config;
    config.statusByte = 0x03;  // locked boards: no lock question
    config.protectedAtStart = true;
    // Each board starts fresh (erased, unlocked as shipped) through Repower below, so
    // that what a pass left in flash can still be read back after its finish.
    config.freshBoardAfterFinish = false;
    auto target = std::make_unique<sim::VirtualTarget>(config);
    int fd = platform::SerialOpen(target->PortPath()).fd;

    int16_t progress = -1;
    int32_t stop = 0;
    // Once everything is warm: after 100 boards, or halfway on a shorter run.
    const uint64_t warm = std::min<uint64_t>(100, boards / 2);
    for (uint64_t board = 0; board < boards; ++board) {
        if (board == warm) {
            report.rssStartKiB = ResidentKiB();
            report.rssStartBoards = board;
        }
        Injected injected = None;
        if (random() % 1000 < permille) injected = Injected(1 + random() % (kInjectedKinds - 1));
        ++report.injected[injected];
        target->Repower(true);  // the next board on the bed
        target->ClearHistory();
        switch (injected) {
            case EraseRefused:
                target->SetFaults({sim::FaultOn(sim::Fault::On::Command, sim::FaultAction::Fail, 0x01)});
                break;
            case BlockResent:
                target->SetFaults({sim::FaultOn(sim::Fault::On::Block, sim::FaultAction::Resend, 0x02, 1)});
                break;
            case Silent: target->SetFaults({sim::FaultOn(sim::Fault::On::Identity, sim::FaultAction::Silent)}); break;
            case Unplugged:
                target->SetFaults({sim::FaultOn(sim::Fault::On::Block, sim::FaultAction::Silent, 0x02, 1)});
                break;
            default: target->SetFaults({}); break;
        }

        JobRequest job{};
        job.linkKind = LinkCom;
        job.comHandle = fd;
        job.checkRate = 115200;
        job.baudRate = 115200;
        job.partIndex = kRz310;
        job.buffer = image.data();
        job.bufferSize = int32_t(image.size());
        job.progress = &progress;
        job.stopFlag = &stop;
        progress = -1;
        stop = 0;

        // The operator: presses Stop on a board that stays silent, pulls the cable on another.
        std::thread operatorHand;
        if (injected == Silent || injected == Unplugged) {
            operatorHand = std::thread([&, injected] {
                const bool reached = target->WaitUntil(
                    [&](const sim::TargetView& v) {
                        return injected == Silent ? EventSeen(v, sim::EventKind::IdentitySent, true)
                                                  : EventSeen(v, sim::EventKind::Reply, true);
                    },
                    60s);
                if (!reached) return;
                if (injected == Silent) {
                    std::atomic_ref<int32_t>(stop).store(1);
                } else {
                    target->Unplug();
                }
            });
        }
        const auto start = Clock::now();
        const int32_t result = UpdateMCU(&job) & 0xFFFF;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (operatorHand.joinable()) operatorHand.join();

        report.longestPassSeconds = std::max(report.longestPassSeconds, seconds);
        if (result == ResultPass) {
            ++report.passes;
            const std::vector<uint8_t> flash = target->Flash();
            if (!std::equal(image.begin(), image.end(), flash.begin())) ++report.wrongFlash;
        } else {
            ++report.failures;
        }
        const bool lostAsInjected = (KelpieLinkLost(&job) != 0) == (injected == Unplugged);
        if (result == kExpected[injected] && lostAsInjected) {
            ++report.asExpected[injected];
        } else {
            ++report.unexpected;
            std::fprintf(stderr, "board %llu: %s gave %d\n", static_cast<unsigned long long>(board),
                         kInjectedNames[injected], result);
        }
        if (injected == Unplugged) {
            // Plugged in again: a new device node, opened afresh.
            platform::SerialClose(fd);
            target = std::make_unique<sim::VirtualTarget>(config);
            fd = platform::SerialOpen(target->PortPath()).fd;
        }
    }
    report.rssEndKiB = ResidentKiB();
    if (boards == 0) report.rssStartKiB = report.rssEndKiB;
    platform::SerialClose(fd);
    return report;
}

const char kUsage[] =
    "usage: soak_bench [--boards N] [--ports P] [--fault-permille F] [--seed S]\n"
    "  --boards N           boards in all, shared out over the ports (10000)\n"
    "  --ports P            ports at once, each in a process of its own (8)\n"
    "  --fault-permille F   boards in a thousand that get a fault injected (10)\n"
    "  --seed S             seed of the boards' faults and images (1)\n";

const char* const kOptions[] = {"--boards", "--ports", "--fault-permille", "--seed"};

// Every option takes a number; anything else (--help among it) prints the usage.
bool ArgumentsKnown(int argc, char** argv) {
    for (int i = 1; i < argc; i += 2) {
        const bool known = std::any_of(std::begin(kOptions), std::end(kOptions),
                                       [&](const char* o) { return std::strcmp(argv[i], o) == 0; });
        if (!known || i + 1 >= argc) return false;
        char* end = nullptr;
        std::strtoull(argv[i + 1], &end, 10);
        if (end == argv[i + 1] || *end != '\0') return false;
    }
    return true;
}

uint64_t Argument(int argc, char** argv, const char* name, uint64_t fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::strtoull(argv[i + 1], nullptr, 10);
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    if (!ArgumentsKnown(argc, argv)) {
        const bool asked = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
        std::fputs(kUsage, asked ? stdout : stderr);
        return asked ? 0 : 2;
    }
    const uint64_t boards = Argument(argc, argv, "--boards", 10000);
    const unsigned ports = unsigned(std::max<uint64_t>(1, Argument(argc, argv, "--ports", 8)));
    const unsigned permille = unsigned(Argument(argc, argv, "--fault-permille", 10));
    const uint32_t seed = uint32_t(Argument(argc, argv, "--seed", 1));

    struct Child {
        pid_t pid;
        int fd;
    };
    std::vector<Child> children;
    const auto start = Clock::now();
    for (unsigned p = 0; p < ports; ++p) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return 2;
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            const uint64_t share = boards / ports + (p < boards % ports ? 1 : 0);
            const PortReport report = RunPort(share, permille, seed * 7919 + p);
            const ssize_t n = write(pipeFds[1], &report, sizeof report);
            _exit(n == ssize_t(sizeof report) ? 0 : 1);
        }
        close(pipeFds[1]);
        children.push_back({pid, pipeFds[0]});
    }

    PortReport total;
    std::vector<PortReport> reports;
    bool complete = true;
    for (const Child& c : children) {
        PortReport r;
        const ssize_t n = read(c.fd, &r, sizeof r);
        close(c.fd);
        int status = 0;
        waitpid(c.pid, &status, 0);
        if (n != ssize_t(sizeof r) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            complete = false;
            continue;
        }
        reports.push_back(r);
        for (int k = 0; k < kInjectedKinds; ++k) {
            total.injected[k] += r.injected[k];
            total.asExpected[k] += r.asExpected[k];
        }
        total.unexpected += r.unexpected;
        total.wrongFlash += r.wrongFlash;
        total.passes += r.passes;
        total.failures += r.failures;
        total.longestPassSeconds = std::max(total.longestPassSeconds, r.longestPassSeconds);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const uint64_t done = total.passes + total.failures;

    std::printf("soak: %llu boards on %u ports in %.1f s: %.0f boards per hour\n",
                static_cast<unsigned long long>(done), ports, seconds, double(done) * 3600.0 / seconds);
    std::printf("%-18s %9s %12s\n", "injected", "boards", "as expected");
    for (int k = 0; k < kInjectedKinds; ++k)
        std::printf("%-18s %9llu %12llu\n", kInjectedNames[k], static_cast<unsigned long long>(total.injected[k]),
                    static_cast<unsigned long long>(total.asExpected[k]));
    std::printf("passes %llu, failures %llu, unexpected results %llu, passes with the wrong flash %llu\n",
                static_cast<unsigned long long>(total.passes), static_cast<unsigned long long>(total.failures),
                static_cast<unsigned long long>(total.unexpected),
                static_cast<unsigned long long>(total.wrongFlash));
    const uint64_t expectedPasses = total.asExpected[None] + total.asExpected[BlockResent];
    std::printf("accounted for: %s (every board counted once: %s)\n",
                total.unexpected == 0 && total.passes == expectedPasses ? "yes" : "NO",
                done == boards && complete ? "yes" : "NO");
    for (size_t i = 0; i < reports.size(); ++i)
        std::printf("port %zu: resident memory %ld KiB after %llu boards, %ld KiB at the end\n", i,
                    reports[i].rssStartKiB, static_cast<unsigned long long>(reports[i].rssStartBoards),
                    reports[i].rssEndKiB);
    std::printf("longest pass %.3f s; any pass over a minute: %s\n", total.longestPassSeconds,
                total.longestPassSeconds > 60 ? "YES" : "no");
    return 0;
}
