// Several ports at once run as processes of their own on Linux (forked with the
// job prepared). Windows has no fork; the command refuses several ports and
// says how to do it instead.
#include "tools/cli/port_processes.h"

namespace cli {

std::string SeveralPortsRefusal() {
    return "several ports at once run on Linux only; on Windows start one kelpie per port";
}

bool RunPortsInProcesses(const PortsRun&, ConsoleView&, std::vector<std::vector<PassResult>>&, std::string& error) {
    error = SeveralPortsRefusal();
    return false;
}

}  // namespace cli
