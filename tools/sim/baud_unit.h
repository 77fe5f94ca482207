// The boot ROM's baud-rate unit: a 16-bit reload timer clocked from the
// chip's own clock. The host computes the reload from the clock it measured;
// the chip applies it to the clock it really has, so a host that measured
// wrongly ends up on another rate than it asked for.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

// Index into the unit's clock ranges (24, 20, 12, 6, 3, 2, 1 MHz, below):
// the first range whose floor the clock reaches.
uint8_t ClockRangeIndex(uint32_t baseHz);

struct BaudSwitchResult {
    bool accepted = false;
    double rate = 0;         // when accepted
    const char* why = "";    // when not
};

// params: the five parameter bytes of the switch frame (range code, mode
// byte, reload low, reload high, clock in MHz - 1). statusByte bit 0 tells
// whether the unit runs from the undivided clock.
BaudSwitchResult DecodeBaudSwitch(const std::array<uint8_t, 5>& params, uint32_t clockHz, uint8_t statusByte);

}  // namespace sim
