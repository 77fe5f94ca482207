// The chip's flash: erasing sets bytes to 0xFF, programming can only clear
// bits (a byte written over unerased flash reads as the AND of both), so a
// missing erase shows up in the read-back.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sim {

class FlashMemory {
public:
    FlashMemory(uint32_t size, uint8_t fill) : bytes_(size, fill) {}
    uint32_t Size() const { return uint32_t(bytes_.size()); }
    // Erases from address 0; never past the end. Returns the bytes erased.
    uint32_t EraseFromStart(uint64_t bytes);
    // Erases [address, address + count); false, and nothing erased, outside the flash.
    bool Erase(uint32_t address, uint32_t count);
    // False, and nothing written, when the range leaves the flash.
    bool Program(uint32_t address, std::span<const uint8_t> data);
    void Fill(uint8_t value);
    // A used board: `start` from address 0 (what the flash holds of it), `fill` after.
    void Load(uint8_t fill, std::span<const uint8_t> start);
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace sim
