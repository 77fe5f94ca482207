/*
 * Writes the flash image to a temporary file named from the path and process id, then renames it
 * onto the path. On any failure the temporary file is removed and false is returned.
 */
#include "tools/sim/flash_file.h"

#include <cstdio>
#include <unistd.h>

namespace sim {

bool SaveFlash(const std::vector<uint8_t>& flash, const std::string& path) {
    const std::string part = path + ".part" + std::to_string(getpid());
    FILE* out = std::fopen(part.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(flash.data(), 1, flash.size(), out) == flash.size();
    if (std::fclose(out) != 0 || !written || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    return true;
}

}  // namespace sim
