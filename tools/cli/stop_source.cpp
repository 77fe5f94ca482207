/*
 * Joins Ctrl-C or SIGTERM with one optional extra stop test, swapped atomically; the signals are
 * checked first.
 */
#include "tools/cli/stop_source.h"

#include <atomic>

#include "tools/cli/interrupts.h"

namespace cli {
namespace {

std::atomic<bool (*)()> source{nullptr};

}  // namespace

void SetStopSource(bool (*stopRequested)()) { source.store(stopRequested); }

bool StopAsked() {
    if (Interrupted()) return true;
    bool (*asked)() = source.load();
    return asked && asked();
}

}  // namespace cli
