// The code buffer's checksum and the two numbers the window shows for it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kelpie {

// Sum of all bytes, kept to 16 bits.
uint16_t CheckSum(std::span<const uint8_t> bytes);

// "%04X" of the checksum, as the CheckSum box shows it.
std::u16string CheckSumText(uint16_t checkSum);

// "%d" of the buffer length, as the FileSize box shows it.
std::u16string FileSizeText(uint32_t length);

}  // namespace kelpie
