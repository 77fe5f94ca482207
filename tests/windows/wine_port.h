// A COM port of the Wine prefix that leads to a pseudo-terminal of this
// machine (the virtual target's): dosdevices/comN is a link to the device.
// Each port claims the first free number from 5 up, so suites running side
// by side never share one.
#pragma once

#include <string>
#include <vector>
#include <unistd.h>

namespace winetest {

class WinePort {
public:
    WinePort(const std::string& prefix, const std::string& device) {
        for (int n = 5; n < 256 && name_.empty(); ++n) {
            const std::string link = prefix + "/dosdevices/com" + std::to_string(n);
            if (symlink(device.c_str(), link.c_str()) == 0) {
                link_ = link;
                name_ = "COM" + std::to_string(n);
            }
        }
    }
    ~WinePort() {
        if (!link_.empty()) unlink(link_.c_str());
    }
    WinePort(const WinePort&) = delete;
    WinePort& operator=(const WinePort&) = delete;

    // "COM5"; empty when no number was free.
    const std::string& Name() const { return name_; }

private:
    std::string link_;
    std::string name_;
};

// What every Wine process of the tests gets: the prefix, no display, no
// debugging chatter, and no offer to install .NET or a browser engine.
inline std::vector<std::string> WineEnvironment(const std::string& prefix) {
    return {"WINEPREFIX=" + prefix, "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=", "DISPLAY=",
            "WAYLAND_DISPLAY="};
}

}  // namespace winetest
