// Several ports at once: the library serves one job per process, so each port
// gets a process of its own (forked with the job already prepared on POSIX;
// kelpie.exe started again for its port on Windows). A child reports its
// events to this process through a pipe, one line each (port_lines.h); this
// process shows them all, asks the lock questions on its terminal one at a
// time, and passes Ctrl-C on as a stop request.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/texts/result_text.h"
#include "tools/cli/console_view.h"
#include "tools/cli/job_events.h"
#include "tools/cli/port_run.h"

namespace cli {

struct PortsRun {
    const PortJob* job = nullptr;
    std::vector<std::string> ports;
    std::string operation;  // the job name on the message lines
    bool findingDevices = false;
    kelpie::JobColumn column = kelpie::JobColumn::Update;
    std::optional<bool> lock;
    bool canAsk = false;  // there is a terminal to ask the lock question on
};

// Empty where several ports can run at once; else the sentence that refuses them.
std::string SeveralPortsRefusal();

// The results of every port, in the order of `run.ports`. False (with a
// sentence) when the processes could not be started.
bool RunPortsInProcesses(const PortsRun& run, ConsoleView& view, std::vector<std::vector<PassResult>>& results,
                         std::string& error);

// This process is the process of port `index` of a run that another kelpie
// started with --port-process: its events go out as lines on standard
// output, the stop and the answers come in on standard input. The exit status.
int RunAsPortProcess(const PortsRun& run, size_t index);

}  // namespace cli
