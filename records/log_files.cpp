#include "records/log_files.h"

#include <cstdint>
#include <cstdio>
#include <random>

#include "records/system_parts.h"

namespace records {

std::string DefaultLogFile() { return DataFolder() + kPathSeparator + "production.db"; }

std::string SpoolFileFor(const std::string& storeName) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : storeName) hash = (hash ^ c) * 1099511628211ull;
    char name[40];
    std::snprintf(name, sizeof name, "spool%c%016llx.db", kPathSeparator, static_cast<unsigned long long>(hash));
    return DataFolder() + kPathSeparator + name;
}

std::string NewRecordId() {
    // Straight from the system each time: a generator's state would be
    // copied into every forked port process, and their records would share ids.
    uint8_t b[16] = {};
    if (!FillRandom(b, sizeof b)) {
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
