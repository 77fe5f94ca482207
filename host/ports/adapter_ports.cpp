/*
 * Pairs each of two fixed adapter entries with the first listed serial device whose USB id
 * matches; an entry without a match keeps an empty device. The returned list always holds those
 * two entries, in this order.
 */
#include <algorithm>

#include "host/ports/serial_devices.h"

namespace kelpie {

std::vector<AdapterPort> FindAdapters(const std::vector<SerialDevice>& devices) {
    // The ids both adapter libraries look for (adapters/bridge_device.h).
    std::vector<AdapterPort> adapters{{"VB60", "1209:0002", std::nullopt}, {"VB40", "1209:0001", std::nullopt}};
    for (AdapterPort& adapter : adapters) {
        const auto found = std::find_if(devices.begin(), devices.end(),
                                        [&](const SerialDevice& d) { return d.usbId == adapter.usbId; });
        if (found != devices.end()) adapter.device = *found;
    }
    return adapters;
}

}  // namespace kelpie
