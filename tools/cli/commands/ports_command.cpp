// kelpie ports: where a job can go.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "host/ports/announced_targets.h"
#include "host/ports/port_list.h"
#include "host/ports/serial_devices.h"
#include "host/texts/records_text.h"
#include "tools/cli/commands/commands.h"
#include "tools/cli/commands/help_texts.h"
#include "tools/cli/options/job_options.h"
#include "tools/cli/output/console_text.h"
#include "tools/cli/output/exit_status.h"
#include "tools/cli/output/json.h"

namespace cli {
namespace {

using kelpie::AnnouncedTarget;
using kelpie::CheckAccess;
using kelpie::ListAnnouncedTargets;
using kelpie::ListSerialDevices;
using kelpie::SerialDevice;

// What a listed port is, beyond its kind: the driver, then where it sits on USB.
std::string Detail(const SerialDevice& device) {
    // Starts from the driver text and appends only the USB fields that are non-empty, in a fixed
    // order, each after ", ". For example, detail "drv" and usbId "X" give "drv, USB X"; an empty
    // detail starts straight with "USB X".
    std::string detail = device.detail;
    const auto add = [&detail](const std::string& text) { detail += (detail.empty() ? "" : ", ") + text; };
    if (!device.usbId.empty()) add("USB " + device.usbId);
    if (!device.usbName.empty()) add(device.usbName);
    if (!device.serialNumber.empty()) add("serial " + device.serialNumber);
    if (!device.byId.empty()) add(device.byId);
    return detail;
}

// One row of output. connected is set only by Adapter, and only when no environment variable
// overrides the adapter; serial devices and virtual targets leave it empty.
struct Listed {
    SerialDevice port;
    std::optional<bool> connected;  // adapters only
    std::string device;             // an adapter's device when connected
};

// The adapters are found by the library by their USB id when a job starts;
// an environment variable may point one at a particular device.
Listed Adapter(const kelpie::AdapterPort& adapter, const char* variable) {
    // There are three cases, tried in order. First, a non-empty environment variable names the
    // device, and connected stays unset. Second, a found device's identity and access fields are
    // copied into the row. Third, the adapter is marked not connected.
    Listed listed;
    listed.port.path = adapter.name;
    listed.port.kind = "adapter";
    listed.port.usbId = adapter.usbId;
    // An empty variable is treated the same as an unset one, so the library's own search is
    // reported instead.
    if (const char* device = std::getenv(variable); device && *device) {
        listed.port.detail = std::string(variable) + "=" + device;
        listed.device = device;
    } else if (adapter.device) {
        listed.connected = true;
        listed.device = adapter.device->path;
        listed.port.serialNumber = adapter.device->serialNumber;
        listed.port.byId = adapter.device->byId;
        listed.port.accessible = adapter.device->accessible;
        listed.port.whyNot = adapter.device->whyNot;
        listed.port.usbName = adapter.device->usbName;
        // The detail is built here instead of through Detail, so an adapter row starts with
        // "connected: " and its device path.
        listed.port.detail = "connected: " + listed.device + ", USB " + adapter.usbId +
                             (listed.port.usbName.empty() ? "" : ", " + listed.port.usbName) +
                             (listed.port.serialNumber.empty() ? "" : ", serial " + listed.port.serialNumber);
    } else {
        listed.connected = false;
        listed.port.detail = "not connected; USB " + adapter.usbId;
    }
    return listed;
}

// Rows come out in a fixed order: the two adapters, then every serial device, then every announced
// virtual target. The code indexes adapters[0] and adapters[1], so it relies on FindAdapters
// returning at least two entries, with SPANLINK_PORT first.
std::vector<Listed> AllPorts() {
    const std::vector<SerialDevice> devices = ListSerialDevices();
    const std::vector<kelpie::AdapterPort> adapters = kelpie::FindAdapters(devices);
    std::vector<Listed> ports{Adapter(adapters[0], "SPANLINK_PORT"), Adapter(adapters[1], "HOPWIRE_PORT")};
    for (const SerialDevice& device : devices) {
        Listed listed{device, std::nullopt, ""};
        listed.port.detail = Detail(device);
        ports.push_back(listed);
    }
    for (const AnnouncedTarget& t : ListAnnouncedTargets()) {
        SerialDevice target;
        target.path = t.port;
        target.kind = "virtual target";
        target.detail = t.part + ", kelpie-sim pid " + std::to_string(t.pid);
        // CheckAccess is called before the target is copied into the list, so whatever it records
        // on the target is carried into the row.
        CheckAccess(target);
        ports.push_back({target, std::nullopt, ""});
    }
    return ports;
}

}  // namespace

// Parses the arguments in order, gathers every port, then prints JSON, Chinese text or English
// text. --json takes precedence over --lang because it is checked first.
int PortsCommand(const Arguments& args) {
    bool json = false;
    int32_t language = LanguageFromLocale();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            Write(stdout, PortsUsage());
            return kExitPass;
        }
        if (arg == "--json") {
            json = true;
        } else if (arg == "--lang" && i + 1 < args.size() && (args[i + 1] == "en" || args[i + 1] == "zh")) {
            language = args[++i] == "zh" ? 1 : 0;
        } else {
            return UsageError("'" + arg + "' is not an option of ports", PortsUsage());
        }
    }
    const std::vector<Listed> ports = AllPorts();
    if (json) {
        std::vector<std::string> items;
        // Every item carries port, kind, detail and accessible. problem, connected, device and the
        // USB fields are added only when they have a value, so readers must treat them as
        // optional.
        for (const auto& [p, connected, device] : ports) {
            json::Object item;
            item.String("port", p.path).String("kind", p.kind).String("detail", p.detail).Bool("accessible",
                                                                                                 p.accessible);
            if (!p.accessible) item.String("problem", p.whyNot);
            if (connected) item.Bool("connected", *connected);
            if (!device.empty()) item.String("device", device);
            if (!p.usbId.empty()) item.String("usbId", p.usbId);
            if (!p.usbName.empty()) item.String("usbName", p.usbName);
            if (!p.serialNumber.empty()) item.String("serialNumber", p.serialNumber);
            if (!p.byId.empty()) item.String("byId", p.byId);
            items.push_back(item.Text());
        }
        Print(stdout, "%s\n", json::Object().Add("ports", json::Array(items)).Text().c_str());
        return kExitPass;
    }
    // The Chinese listing comes from ListPortChoices and its own wording, not from the rows
    // gathered above.
    if (language != 0) {
        // In Chinese, each entry in the words of the window's port list.
        for (const kelpie::PortChoice& c : kelpie::ListPortChoices()) {
            Print(stdout, "%-14s %s\n", c.port.c_str(), kelpie::PortChoiceText(c, language).c_str());
            if (!c.device.accessible) {
                // A permission-denied open result is built here only to reuse the library's
                // wording for that device path; no port is opened.
                platform::SerialOpenResult denied;
                denied.error = platform::SerialOpenError::PermissionDenied;
                Print(stdout, "%-14s   %s\n", "", kelpie::SerialOpenText(denied, c.device.path, language).c_str());
            }
        }
        return kExitPass;
    }
    // Each row prints as path (padded to 14), kind, and the detail in parentheses when there is
    // one. An inaccessible port gets an indented "no access" line with its reason.
    for (const Listed& listed : ports) {
        const SerialDevice& p = listed.port;
        Print(stdout, "%-14s %s%s\n", p.path.c_str(), p.kind.c_str(),
                    p.detail.empty() ? "" : (" (" + p.detail + ")").c_str());
        if (!p.accessible) Print(stdout, "%-14s   no access: %s\n", "", p.whyNot.c_str());
    }
    return kExitPass;
}

}  // namespace cli
