#include "records/log_files.h"

#include <pwd.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace records {
namespace {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

std::string XdgFolder(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
    return HomeFolder() + fallback;
}

}  // namespace

std::string DefaultLogFile() { return XdgFolder("XDG_DATA_HOME", "/.local/share") + "/kelpie/production.db"; }

std::string SpoolFileFor(const std::string& storeName) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : storeName) hash = (hash ^ c) * 1099511628211ull;
    char name[40];
    std::snprintf(name, sizeof name, "/kelpie/spool/%016llx.db", static_cast<unsigned long long>(hash));
    return XdgFolder("XDG_DATA_HOME", "/.local/share") + name;
}

std::string HostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "unknown";
    return name;
}

std::string NewRecordId() {
    // Straight from the kernel each time: a generator's state would be
    // copied into every forked port process, and their records would share ids.
    uint8_t b[16] = {};
    size_t got = 0;
    while (got < sizeof b) {
        const ssize_t n = getrandom(b + got, sizeof b - got, 0);
        if (n > 0) got += size_t(n);
        else if (errno != EINTR) break;
    }
    if (got < sizeof b) {
        std::random_device device;
        for (auto& byte : b) byte = uint8_t(device());
    }
    b[6] = uint8_t((b[6] & 0x0F) | 0x40);
    b[8] = uint8_t((b[8] & 0x3F) | 0x80);
    char text[40];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

}  // namespace records
