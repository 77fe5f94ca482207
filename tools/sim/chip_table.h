// The chips the virtual target can be: our own table, kept apart from the
// library's catalogue on purpose, so that a wrong row on either side shows up
// as a failed identity check instead of agreeing with itself.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace sim {

enum class BootPath : int {
    Rom = 1,     // the boot ROM erases and programs the flash itself
    Loader = 2,  // the boot ROM only loads a program into RAM, which then does the work
};

struct ChipSpec {
    std::string_view name;
    uint16_t deviceId;
    uint32_t flashSize;  // bytes, from address 0
    uint32_t pageSize;   // bytes per erase page
    BootPath bootPath;
};

std::span<const ChipSpec> ChipSpecs();
// Exact name, case-insensitive ("rz-310" finds RZ-310); nullptr when unknown.
const ChipSpec* FindChip(std::string_view name);

}  // namespace sim
