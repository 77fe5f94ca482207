#include "app/image/hex_record.h"

namespace kelpie {
namespace {

// Digits are not validated: 0-9, A-F and a-f come out right, anything else
// yields some value and, in practice, a record that fails its checksum.
constexpr uint8_t DigitValue(char c) {
    const auto u = static_cast<uint8_t>(c);
    return static_cast<uint8_t>((u & 0x0F) + ((u & 0x40) ? 9 : 0));
}

// Count, two address bytes, type and checksum.
constexpr std::size_t kRecordOverhead = 5;

}  // namespace

HexLineKind DecodeHexLine(std::string_view line, std::array<uint8_t, kHexRecordArea>& area, HexRecord& record) {
    if (line.empty() || line.front() != ':') return HexLineKind::NotARecord;
    const std::string_view digits = line.substr(1);
    // A line that does not fit the record area, or leaves half a byte, cannot be
    // decoded without guessing; it ends the file like a checksum failure does.
    if (digits.size() % 2 != 0 || digits.size() > 2 * kHexRecordArea) return HexLineKind::Broken;
    const std::size_t size = digits.size() / 2;
    if (size < kRecordOverhead) return HexLineKind::Broken;

    uint8_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto value = static_cast<uint8_t>(DigitValue(digits[2 * i]) * 16 + DigitValue(digits[2 * i + 1]));
        area[i] = value;
        sum = static_cast<uint8_t>(sum + value);
    }
    if (sum != 0) return HexLineKind::Broken;

    // Fewer data bytes than the count claims would make the copy read past the line.
    // More are tolerated: the checksum already covers them.
    if (area[0] > size - kRecordOverhead) return HexLineKind::Broken;

    record.count = area[0];
    record.address = static_cast<uint16_t>(area[1] << 8 | area[2]);
    record.type = area[3];
    record.data = std::span<const uint8_t>(area.data() + 4, area[0]);
    return HexLineKind::Record;
}

}  // namespace kelpie
