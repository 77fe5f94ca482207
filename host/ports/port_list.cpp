/*
 * Builds the port list from the system's serial devices, the adapters FindAdapters pairs with them
 * and the announced virtual targets, then words each entry and picks one to preselect.
 * AdapterChoice gives an adapter's environment variable, when set and non-empty, precedence over a
 * plugged-in device. ListPortChoices and AdapterDevicePath both look up kAdapterVariables by an
 * adapter's position in FindAdapters' list, so the two orders have to match.
 */
#include "host/ports/port_list.h"

#include <cstdlib>
#include <strings.h>

#include "host/ports/announced_targets.h"
#include "host/texts/added_text.h"

namespace kelpie {
namespace {

// The library finds an adapter by its USB id when a job starts; a variable may
// point it at a particular device.
PortChoice AdapterChoice(const AdapterPort& adapter, const char* variable) {
    PortChoice c;
    c.kind = PortChoice::Kind::Adapter;
    c.port = adapter.name;
    c.device.usbId = adapter.usbId;
    // The variable's value becomes the device path and the adapter counts as connected, whether or
    // not a device is plugged in; the USB id stays the adapter's own.
    if (const char* device = std::getenv(variable); device && *device) {
        c.variable = std::string(variable) + "=" + device;
        c.device.path = device;
        c.connected = true;
    } else if (adapter.device) {
        c.device = *adapter.device;
        c.connected = true;
    } else {
        c.connected = false;
    }
    return c;
}

// The variables of FindAdapters' adapters, in its order.
constexpr const char* kAdapterVariables[] = {"SPANLINK_PORT", "HOPWIRE_PORT"};

// Empty parts are skipped: {"", "x", ""} gives "x", {"a", "b"} gives "a, b".
std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        if (!p.empty()) out += (out.empty() ? "" : ", ") + p;
    return out;
}

}  // namespace

std::string AdapterDevicePath(const std::string& adapter) {
    const std::vector<AdapterPort> adapters = FindAdapters(ListSerialDevices());
    for (size_t i = 0; i < adapters.size(); ++i) {
        // Names match without regard to case.
        if (strcasecmp(adapters[i].name.c_str(), adapter.c_str()) != 0) continue;
        const PortChoice c = AdapterChoice(adapters[i], kAdapterVariables[i]);
        // Empty when neither the variable nor a plugged-in device gives a path.
        return c.connected ? c.device.path : std::string();
    }
    return {};
}

std::vector<PortChoice> ListPortChoices() {
    const std::vector<SerialDevice> devices = ListSerialDevices();
    const std::vector<AdapterPort> adapters = FindAdapters(devices);
    // Indexing 0 and 1 relies on FindAdapters always returning its two entries.
    std::vector<PortChoice> choices{AdapterChoice(adapters[0], kAdapterVariables[0]),
                                    AdapterChoice(adapters[1], kAdapterVariables[1])};
    for (const SerialDevice& device : devices) {
        // Serial devices keep the default kind and connected = true, so PreselectedPort's
        // connected test never excludes them.
        PortChoice c;
        c.port = device.path;
        c.device = device;
        choices.push_back(c);
    }
    for (const AnnouncedTarget& t : ListAnnouncedTargets()) {
        PortChoice c;
        c.kind = PortChoice::Kind::VirtualTarget;
        c.port = t.port;
        c.device.path = t.port;
        c.device.kind = "virtual target";
        // The announced port's path is checked like a real device, so an unusable one gets the
        // same no-access note.
        CheckAccess(c.device);
        c.part = t.part;
        c.pid = int(t.pid);
        choices.push_back(c);
    }
    return choices;
}

std::string PortChoiceText(const PortChoice& c, int32_t lang) {
    const SerialDevice& d = c.device;
    std::string text;
    switch (c.kind) {
        case PortChoice::Kind::Adapter:
            // A variable outranks a plugged-in device here too, matching AdapterChoice.
            if (!c.variable.empty()) text = AddedTextFill(added::PortAdapterPointed, lang, {c.variable});
            else if (c.connected) text = AddedTextFill(added::PortAdapterConnected, lang, {Join({d.path, d.usbName})});
            else text = AddedTextUtf8(added::PortAdapterNotConnected, lang);
            break;
        case PortChoice::Kind::SerialDevice: {
            // The kind strings must match those ListSerialDevices writes exactly; any other kind
            // is worded as a UART.
            const int32_t kind = d.kind == "USB serial"        ? added::PortUsbSerial
                                 : d.kind == "USB modem (ACM)" ? added::PortUsbModem
                                                               : added::PortUart;
            text = Join({AddedTextUtf8(kind, lang), d.usbName,
                         d.serialNumber.empty() ? "" : AddedTextFill(added::PortSerialNumber, lang, {d.serialNumber})});
            break;
        }
        case PortChoice::Kind::VirtualTarget: text = AddedTextFill(added::PortVirtualTarget, lang, {c.part}); break;
    }
    // The note is appended for every kind of entry whose device is marked inaccessible.
    if (!d.accessible) text = Join({text, AddedTextUtf8(added::PortNoAccess, lang)});
    return text;
}

int PreselectedPort(const std::vector<PortChoice>& choices, const std::string& lastPort) {
    int adapter = -1, adapters = 0, target = -1, targets = 0;
    for (size_t i = 0; i < choices.size(); ++i) {
        const PortChoice& c = choices[i];
        // The last port wins only while it is listed and, for an adapter, connected.
        if (!lastPort.empty() && c.port == lastPort && (c.kind != PortChoice::Kind::Adapter || c.connected))
            return int(i);
        if (c.kind == PortChoice::Kind::Adapter && c.connected) adapter = int(i), ++adapters;
        if (c.kind == PortChoice::Kind::VirtualTarget) target = int(i), ++targets;
    }
    // Two connected adapters and one target give the target; two of each give -1.
    if (adapters == 1) return adapter;
    if (targets == 1) return target;
    return -1;
}

}  // namespace kelpie
