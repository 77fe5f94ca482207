// Several ports at once, each on a thread of this process. A port's thread
// runs the same RunPort as a single port does, with a sink that queues its
// events for this thread and a control that hears stops and answers from it.
// This thread alone writes to the console: it shows the events as they come,
// asks the lock questions on its terminal one at a time, and turns Ctrl-C
// (or SIGTERM, Ctrl-Break) into a stop for every port.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/texts/result_text.h"
#include "tools/cli/job/job_events.h"
#include "tools/cli/job/port_run.h"
#include "tools/cli/output/console_view.h"
#include "tools/cli/output/event_stream.h"

namespace cli {

struct PortsRun {
    const PortJob* job = nullptr;
    std::vector<std::string> ports;
    std::string operation;  // the job name on the message lines
    bool findingDevices = false;
    kelpie::JobColumn column = kelpie::JobColumn::Update;
    std::optional<bool> lock;
    bool canAsk = false;  // there is a terminal to ask the lock question on
    EventStream* events = nullptr;  // --events: each port's events told as lines too
    int32_t language = 0;
};

// The results of every port, in the order of `run.ports`. Returns once every
// port's thread has ended: every wait of a pass is bounded, and a stop ends
// each pass at its next look at the stop cell. False (with a sentence) when
// the threads could not be started; those that had started are stopped.
bool RunPortsOnThreads(const PortsRun& run, ConsoleView& view, std::vector<std::vector<PassResult>>& results,
                       std::string& error);

}  // namespace cli
