// The chip's serial unit as its firmware sees it. The boot ROM talks only to
// this; the line behind it (pseudo-terminal, rates, pacing) is not its business.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

namespace sim {

class ChipUart {
public:
    virtual ~ChipUart() = default;
    virtual double Rate() const = 0;
    // 0: auto-baud, reading any sender and locking onto nothing yet.
    virtual void SetRate(double rate) = 0;
    virtual void Send(std::span<const uint8_t> bytes, std::chrono::milliseconds delay) = 0;
};

}  // namespace sim
