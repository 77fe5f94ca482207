// kelpie-sim: a virtual target for people. Serves on a
// pseudo-terminal until SIGINT or SIGTERM.
#include <cstdio>
#include <signal.h>
#include <string>
#include <vector>

#include "tools/sim/flash_file.h"
#include "tools/sim/runtime_folder.h"
#include "tools/sim/sim_options.h"
#include "tools/sim/virtual_target.h"

int main(int argc, char** argv) {
    sim::SimOptions options;
    std::string error;
    // Arguments after the program name are parsed. An error prints the usage and exits with 2;
    // help prints the usage and exits with 0.
    if (!sim::ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "kelpie-sim: %s\n\n%s", error.c_str(), sim::SimUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(sim::SimUsage(), stdout);
        return 0;
    }

    // Blocked before the serving thread starts, so only sigtimedwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    sim::VirtualTarget target(options.config);
    // A target that failed exits with 1 before anything is printed to stdout.
    if (!target.Ok()) {
        std::fprintf(stderr, "kelpie-sim: %s\n", target.Error().c_str());
        return 1;
    }
    // Its destructor removes the announcement file when main returns.
    sim::PortAnnouncement announcement(target.PortPath(), options.config.part);

    // The port alone on the first line, for scripts.
    std::printf("%s\n", target.PortPath().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "kelpie-sim: %s, clock %u Hz, boot version 0x%04X, on %s\n", options.config.part.c_str(),
                 options.config.clockHz, options.config.bootVersion, target.PortPath().c_str());
    if (announcement.Ok()) {
        std::fprintf(stderr, "kelpie-sim: announced in %s\n", announcement.File().c_str());
    } else {
        std::fprintf(stderr, "kelpie-sim: not announced: %s\n", announcement.Error().c_str());
    }
    std::fprintf(stderr, "kelpie-sim: Ctrl+C stops\n");

    size_t printed = 0, seen = 0;
    // Each wait lasts at most 200 ms, so new events are checked about five times a second.
    const timespec tick{0, 200 * 1000 * 1000};
    for (;;) {
        const int signal = sigtimedwait(&stopSignals, nullptr, &tick);
        if (signal == SIGINT || signal == SIGTERM) break;
        // This is a copy of the log; seen and printed index into it, which relies on the log only
        // growing.
        const sim::EventLog events = target.Events();
        // A host has finished with the board: its finish bytes, or the RAM
        // loader's restart.
        bool finished = false;
        // All new events are scanned first, so several finishes in one pass lead to a single save.
        for (; seen < events.size(); ++seen)
            finished = finished || events[seen].kind == sim::EventKind::Finished ||
                       events[seen].kind == sim::EventKind::ChipReset;
        // Saves only when a path was given. A failed save is reported, and serving goes on.
        if (finished && !options.saveFlash.empty() && !sim::SaveFlash(target.Flash(), options.saveFlash))
            std::fprintf(stderr, "kelpie-sim: cannot write the flash to %s\n", options.saveFlash.c_str());
        // Without verbose, events are still scanned for finishes but not printed.
        if (!options.verbose) continue;
        for (; printed < events.size(); ++printed)
            std::printf("%s\n", sim::Describe(events[printed], target.StartTime()).c_str());
        std::fflush(stdout);
    }
    std::fprintf(stderr, "kelpie-sim: stopped after %u session(s)\n", target.SessionCount());
    return 0;
}
