#include "tools/sim/baud_unit.h"

namespace sim {
namespace {

constexpr uint32_t kRangeFloors[] = {24000000, 20000000, 12000000, 6000000, 3000000, 2000000, 1000000};

}  // namespace

uint8_t ClockRangeIndex(uint32_t baseHz) {
    uint8_t k = 0;
    for (uint32_t floor : kRangeFloors) {
        if (baseHz >= floor) return k;
        ++k;
    }
    return k;
}

BaudSwitchResult DecodeBaudSwitch(const std::array<uint8_t, 5>& p, uint32_t clockHz, uint8_t statusByte) {
    const uint32_t base = clockHz / ((statusByte & 0x01) ? 1u : 2u);
    const bool extended = (p[1] & 0x80) != 0;
    uint8_t expectedRange = uint8_t(0x80 + ClockRangeIndex(base));
    if (extended) expectedRange &= 0xF0;
    if (p[0] != expectedRange) return {false, 0, "clock range code does not match the chip's clock"};
    if (extended && p[4] != uint8_t(clockHz / 1000000 - 1)) return {false, 0, "clock in MHz does not match"};
    // This unit divides clock/32 by a 16-bit down-counter; the other modes
    // belong to other serial units.
    if ((p[1] & 0x0F) != 0) return {false, 0, "divisor mode not supported by this unit"};
    const uint32_t reload = uint32_t(p[2]) | uint32_t(p[3]) << 8;
    const uint32_t divisor = 65536 - reload;  // a reload of 0 counts the full 65536
    return {true, double(clockHz) / 32.0 / double(divisor), ""};
}

}  // namespace sim
