// What a job's handshakes learnt about its target.
#pragma once

#include <cstdint>

namespace kelpie {

struct DeviceIdentity {
    uint32_t clockHz = 0;
    uint32_t clockDivider = 0;  // 1 or 2, from bit 0 of the status byte
    uint32_t protectBit = 0;    // bit 1 of the status byte; boot version 0x0104 on
    uint16_t bootVersion = 0;
    uint16_t deviceId = 0;
    uint8_t customerId = 0;     // boot version 0x0100 on
    uint32_t maxBaud = 0;       // highest rate of the link's list the target's clock can make; 0 if none
};

}  // namespace kelpie
