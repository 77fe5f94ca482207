/*
 * Lists serial devices from a tty class folder: ttyUSB, ttyACM and ttyS entries with a real UART
 * are kept when their node exists in the device folder. Each gets its driver and, when it sits
 * under a USB device, that device's id, serial number and product name, plus a /dev/serial/by-id
 * name whose link resolves to the same node. Access is checked per device, and the list is sorted
 * by path with digit runs compared as numbers.
 */
#include "host/ports/serial_devices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/serial_port.h"

namespace kelpie {
namespace {

namespace fs = std::filesystem;

// A missing or empty file gives an empty string; the line is not trimmed.
std::string ReadFirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// A legacy port name exists whether or not a UART answers at its address;
// the kernel reports type 0 (unknown) for those.
bool HasUart(const fs::path& entry) {
    std::error_code ec;
    // Without a device link no hardware backs the name.
    if (!fs::exists(entry / "device", ec)) return false;
    const std::string type = ReadFirstLine(entry / "type");
    return !type.empty() && type != "0";
}

// Newer kernels put the generic serial-base drivers between the tty and the UART's own.
std::string DriverOf(const fs::path& entry) {
    std::error_code ec;
    // Up to three levels from the resolved device are tried; a level without a driver link is
    // skipped, and one bound to a serial-base driver passes on to the next.
    fs::path device = fs::canonical(entry / "device", ec);
    for (int level = 0; !ec && level < 3; ++level, device = device.parent_path()) {
        const fs::path driver = fs::read_symlink(device / "driver", ec);
        if (ec) {
            ec.clear();
            continue;
        }
        // The driver's name is the link target's last component; no suitable level gives "".
        if (driver.string().find("/serial-base/") == std::string::npos) return driver.filename().string();
    }
    return "";
}

// ttyUSB10 after ttyUSB9: runs of digits compare as numbers, the rest as text.
bool NaturalLess(const std::string& a, const std::string& b) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei])) ++ei;
            while (ej < b.size() && digit(b[ej])) ++ej;
            // Leading zeros aside, a longer run is a larger number.
            size_t si = i, sj = j;
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            // "ttyUSB9" against "ttyUSB10": runs "9" and "10" differ in length, so 9 sorts first.
            // "ttyS01" and "ttyS1" compare equal and neither is less.
            if (ei - si != ej - sj) return ei - si < ej - sj;
            const int c = a.compare(si, ei - si, b, sj, ej - sj);
            if (c != 0) return c < 0;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // When one string runs out first, the one with less left over is less; equal leftovers are not
    // less.
    return a.size() - i < b.size() - j;
}

// The USB device a tty belongs to: the first folder up from its device that
// holds idVendor; an interface and the bridge's own port lie in between.
fs::path UsbDeviceOf(const fs::path& entry) {
    std::error_code ec;
    fs::path dir = fs::canonical(entry / "device", ec);
    // At most four folders are tried, stopping at the root or at the first error from canonical or
    // exists.
    for (int up = 0; !ec && up < 4 && !dir.empty() && dir != dir.root_path(); ++up, dir = dir.parent_path())
        if (fs::exists(dir / "idVendor", ec)) return dir;
    return {};
}

// The links of /dev/serial/by-id, by the device they lead to.
std::vector<std::pair<fs::path, std::string>> StableNames(const std::string& byIdFolder) {
    std::vector<std::pair<fs::path, std::string>> names;
    std::error_code ec;
    for (const fs::directory_entry& link : fs::directory_iterator(byIdFolder, ec)) {
        const fs::path target = fs::canonical(link.path(), ec);
        // Links that cannot be resolved are skipped.
        if (ec) {
            ec.clear();
            continue;
        }
        names.emplace_back(target, link.path().string());
    }
    return names;
}

}  // namespace

void CheckAccess(SerialDevice& device) {
    // Both read and write access are required.
    if (access(device.path.c_str(), R_OK | W_OK) == 0) {
        device.accessible = true;
        device.whyNot.clear();
        return;
    }
    device.accessible = false;
    platform::SerialOpenResult denied;
    // ENOENT is worded as not found; every other errno as permission denied, the number itself
    // kept in systemError.
    denied.error = errno == ENOENT ? platform::SerialOpenError::NotFound : platform::SerialOpenError::PermissionDenied;
    denied.systemError = errno;
    device.whyNot = platform::SerialOpenErrorText(denied, device.path);
}

std::vector<SerialDevice> ListSerialDevices(const std::string& sysClassTty, const std::string& devFolder,
                                            const std::string& byIdFolder) {
    std::vector<SerialDevice> devices;
    const std::vector<std::pair<fs::path, std::string>> stableNames = StableNames(byIdFolder);
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(sysClassTty, ec)) {
        const std::string name = entry.path().filename().string();
        SerialDevice device;
        if (name.starts_with("ttyUSB")) {
            device.kind = "USB serial";
        } else if (name.starts_with("ttyACM")) {
            device.kind = "USB modem (ACM)";
        } else if (name.starts_with("ttyS") && HasUart(entry.path())) {
            device.kind = "UART";
        } else {
            continue;
        }
        device.path = (fs::path(devFolder) / name).string();
        // A tty class entry without a node in the device folder is left out.
        if (!fs::exists(device.path, ec)) continue;
        device.detail = DriverOf(entry.path());
        if (const fs::path usb = UsbDeviceOf(entry.path()); !usb.empty()) {
            device.usbId = ReadFirstLine(usb / "idVendor") + ":" + ReadFirstLine(usb / "idProduct");
            device.serialNumber = ReadFirstLine(usb / "serial");
            device.usbName = ReadFirstLine(usb / "product");
        }
        const fs::path node = fs::canonical(device.path, ec);
        // With several by-id links to the same node, the last in directory order is kept; a node
        // that cannot be resolved gets none.
        for (const auto& [target, name] : stableNames)
            if (!ec && target == node) device.byId = name;
        ec.clear();
        CheckAccess(device);
        devices.push_back(device);
    }
    std::sort(devices.begin(), devices.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return NaturalLess(a.path, b.path); });
    return devices;
}

}  // namespace kelpie
