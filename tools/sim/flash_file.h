// The board's flash as a file, for people who want to see what a host wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// Written whole under another name and then renamed over `path`, so a reader
// never sees half of it. False when it cannot be written.
bool SaveFlash(const std::vector<uint8_t>& flash, const std::string& path);

}  // namespace sim
