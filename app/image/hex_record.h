// One line of an Intel HEX file, decoded into its record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kelpie {

// Count, address, type, data and checksum together never exceed this.
constexpr std::size_t kHexRecordArea = 256;

enum class HexLineKind : uint8_t {
    NotARecord,  // does not start with ':'; skipped
    Record,      // a whole record whose bytes sum to 0
    Broken,      // bad checksum, odd digit count, too long, or fewer bytes than it claims
};

struct HexRecord {
    uint8_t count = 0;
    uint16_t address = 0;
    uint8_t type = 0;
    std::span<const uint8_t> data;  // exactly `count` bytes, inside the caller's record area
};

constexpr bool IsHexLineBreak(uint8_t c) { return c == '\r' || c == '\n'; }

// Decodes the line that starts at text[pos] and runs to the next CR or LF or the
// end of the text; `lineEnd` is set to where it stops (for NotARecord and Record).
// The record's data points into `area`, which must outlive it. Nothing outside
// the text and the area is read or written.
HexLineKind DecodeHexLine(std::span<const uint8_t> text, std::size_t pos, std::array<uint8_t, kHexRecordArea>& area,
                          HexRecord& record, std::size_t& lineEnd);

}  // namespace kelpie
