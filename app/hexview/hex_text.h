// The texts the hex view shows and copies, and the "BinaryData" clipboard block.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hexview {

inline constexpr const char* kBinaryDataFormat = "BinaryData";

// "00 01 FF": two upper-case digits per byte, one blank between bytes.
void AppendRowHex(std::string& out, std::span<const uint8_t> bytes);
// One character per byte: 0x20 to 0x7E as themselves, anything else '.'.
void AppendRowChars(std::string& out, std::span<const uint8_t> bytes);
// The offset with the given number of upper-case hex digits (at most 31 characters).
std::string AddressText(uint32_t offset, uint32_t digits);

// Bytes selStart..selEnd of data as lines of rowBytes bytes, each ended by LF.
// A selection spanning more than rowBytes after its first byte starts its first
// line at that byte's column of the view (3 blanks per column before it) and
// ends it with the row; otherwise the first line starts at column 0.
std::string SelectionHexText(const uint8_t* data, uint32_t selStart, uint32_t selEnd, uint32_t rowBytes);

// A 32-bit little-endian count, then the bytes.
std::vector<uint8_t> PackBinaryData(std::span<const uint8_t> bytes);
// The bytes a block carries: no more than the block holds, none for a count of 0
// or a block too short to hold a count.
std::span<const uint8_t> BinaryDataPayload(std::span<const uint8_t> block);

}  // namespace hexview
