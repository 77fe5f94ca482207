// Finding an adapter on Linux: its tty device by the USB ids in sysfs.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "adapters/bridge_port.h"

namespace adapters {
namespace {

namespace fs = std::filesystem;

std::optional<uint32_t> ReadHexFile(const fs::path& path) {
    std::ifstream in(path);
    std::string text;
    if (!(in >> text)) return std::nullopt;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (end == text.c_str()) return std::nullopt;
    return uint32_t(v);
}

}  // namespace

std::optional<std::string> FindBridgeTty(uint32_t vendorId, uint32_t productId, const char* overrideVariable,
                                         const std::string& sysClassTty) {
    if (overrideVariable) {
        if (const char* named = std::getenv(overrideVariable); named && *named) return std::string(named);
    }
    std::error_code ec;
    std::map<std::string, std::string> matches;  // sorted by name, so the choice is stable
    for (const auto& entry : fs::directory_iterator(sysClassTty, ec)) {
        // The tty's device is an interface of a USB device; the USB device's
        // folder, further up, holds idVendor and idProduct.
        fs::path dir = fs::canonical(entry.path() / "device", ec);
        if (ec) {
            ec.clear();
            continue;
        }
        for (int up = 0; up < 4 && !dir.empty() && dir != dir.root_path(); ++up, dir = dir.parent_path()) {
            const auto vid = ReadHexFile(dir / "idVendor");
            if (!vid) continue;
            const auto pid = ReadHexFile(dir / "idProduct");
            if (*vid == vendorId && pid && *pid == productId) {
                const std::string name = entry.path().filename().string();
                matches.emplace(name, "/dev/" + name);
            }
            break;
        }
    }
    if (matches.empty()) return std::nullopt;
    return matches.begin()->second;
}

}  // namespace adapters
