/*
 * Holds the fixed table of simulated chips and finds a row by name, ignoring letter case.
 */
#include "tools/sim/chip_table.h"

#include <algorithm>
#include <cctype>

namespace sim {
namespace {

// FindChip returns the first row whose name matches.
constexpr ChipSpec kChips[] = {
    {"RZ-310", 0xC010, 0x7800, 1024, BootPath::Rom},
    {"RZ-320", 0xC029, 0xF800, 512, BootPath::Rom},
    {"RZ-325", 0xC008, 0x11800, 1024, BootPath::Rom},
    {"RZ-330", 0xC021, 0x1F800, 512, BootPath::Rom},
    {"RZ-335", 0xC000, 0x20800, 1024, BootPath::Rom},
    {"RZ-410", 0xC017, 0x7800, 512, BootPath::Rom},
    {"RZ-510", 0x0000, 0x8000, 512, BootPath::Loader},
};

// Lengths must be equal; then each pair of characters is compared through toupper on unsigned
// char.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const ChipSpec> ChipSpecs() { return kChips; }

const ChipSpec* FindChip(std::string_view name) {
    for (const ChipSpec& chip : kChips)
        if (SameName(chip.name, name)) return &chip;
    return nullptr;
}

}  // namespace sim
