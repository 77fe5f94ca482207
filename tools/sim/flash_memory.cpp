/*
 * Simulated flash kept as a byte vector: erases fill with 0xFF, programming ANDs each new byte
 * into the old one, and each ranged call checks its end first, so a bad range changes nothing.
 */
#include "tools/sim/flash_memory.h"

#include <algorithm>

namespace sim {

uint32_t FlashMemory::EraseFromStart(uint64_t bytes) {
    const uint32_t n = uint32_t(std::min<uint64_t>(bytes, bytes_.size()));
    std::fill_n(bytes_.begin(), n, uint8_t(0xFF));
    return n;
}

bool FlashMemory::Erase(uint32_t address, uint32_t count) {
    // Summed in 64 bits so that an address near 2^32 plus a count cannot wrap around and pass the
    // check.
    if (uint64_t(address) + count > bytes_.size()) return false;
    std::fill_n(bytes_.begin() + address, count, uint8_t(0xFF));
    return true;
}

bool FlashMemory::Program(uint32_t address, std::span<const uint8_t> data) {
    if (uint64_t(address) + data.size() > bytes_.size()) return false;
    for (size_t i = 0; i < data.size(); ++i) bytes_[address + i] &= data[i];
    return true;
}

void FlashMemory::Fill(uint8_t value) { std::fill(bytes_.begin(), bytes_.end(), value); }

void FlashMemory::Load(uint8_t fill, std::span<const uint8_t> start) {
    Fill(fill);
    std::copy_n(start.begin(), std::min(start.size(), bytes_.size()), bytes_.begin());
}

}  // namespace sim
