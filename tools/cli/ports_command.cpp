// kelpie ports: where a job can go.
#include <cstdio>
#include <cstdlib>

#include "app/ports/announced_targets.h"
#include "tools/cli/commands.h"
#include "tools/cli/exit_status.h"
#include "tools/cli/help_texts.h"
#include "tools/cli/json.h"
#include "app/ports/serial_devices.h"

namespace cli {
namespace {

using kelpie::AnnouncedTarget;
using kelpie::CheckAccess;
using kelpie::ListAnnouncedTargets;
using kelpie::ListSerialDevices;
using kelpie::SerialDevice;

// The adapters are found by the library when a job starts; an environment
// variable may point one at a particular device.
SerialDevice Adapter(const char* name, const char* variable) {
    SerialDevice adapter;
    adapter.path = name;
    adapter.kind = "adapter";
    const char* device = std::getenv(variable);
    // The detail shows variable=value when the variable is set and not empty; otherwise it says
    // the adapter is found by its USB id.
    adapter.detail = device && *device ? std::string(variable) + "=" + device : "found by its USB id";
    return adapter;
}

std::vector<SerialDevice> AllPorts() {
    // The list shows the two adapters first, then the serial devices found, then the announced
    // virtual targets.
    std::vector<SerialDevice> ports{Adapter("VB60", "SPANLINK_PORT"), Adapter("VB40", "HOPWIRE_PORT")};
    const std::vector<SerialDevice> devices = ListSerialDevices();
    ports.insert(ports.end(), devices.begin(), devices.end());
    for (const AnnouncedTarget& t : ListAnnouncedTargets()) {
        SerialDevice target;
        target.path = t.port;
        target.kind = "virtual target";
        target.detail = t.part + ", kelpie-sim pid " + std::to_string(t.pid);
        // Each announced target gets its access checked before it is listed.
        CheckAccess(target);
        ports.push_back(target);
    }
    return ports;
}

}  // namespace

int PortsCommand(const Arguments& args) {
    bool json = false;
    // Every argument must be --help, -h or --json. The first other argument ends the command with
    // a usage error, and help wins only if it comes before that argument.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(PortsUsage(), stdout);
            return kExitPass;
        }
        if (arg == "--json") {
            json = true;
        } else {
            return UsageError("'" + arg + "' is not an option of ports", PortsUsage());
        }
    }
    const std::vector<SerialDevice> ports = AllPorts();
    // The output is one object holding a "ports" array. Each entry has port, kind, detail and
    // accessible, plus problem only when the port cannot be reached.
    if (json) {
        std::vector<std::string> items;
        for (const SerialDevice& p : ports) {
            json::Object item;
            item.String("port", p.path).String("kind", p.kind).String("detail", p.detail).Bool("accessible",
                                                                                                 p.accessible);
            if (!p.accessible) item.String("problem", p.whyNot);
            items.push_back(item.Text());
        }
        std::printf("%s\n", json::Object().Add("ports", json::Array(items)).Text().c_str());
        return kExitPass;
    }
    for (const SerialDevice& p : ports) {
        // Paths are padded to 14 columns, and the detail is shown in parentheses only when there
        // is one. The temporary string lives until printf returns.
        std::printf("%-14s %s%s\n", p.path.c_str(), p.kind.c_str(),
                    p.detail.empty() ? "" : (" (" + p.detail + ")").c_str());
        // The reason a port cannot be reached goes on a second line, indented under the kind.
        if (!p.accessible) std::printf("%-14s   no access: %s\n", "", p.whyNot.c_str());
    }
    return kExitPass;
}

}  // namespace cli
