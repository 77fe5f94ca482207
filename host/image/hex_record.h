// One line of an Intel HEX file, decoded into its record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kelpie {

// Count, address, type, up to 255 data bytes and checksum: the longest record there is.
constexpr std::size_t kHexRecordArea = 260;

enum class HexLineKind : uint8_t {
    Record,       // a whole record whose bytes sum to 0
    Blank,        // nothing but blanks and tabs
    NotARecord,   // does not start with ':', or holds a character that is no hex digit
    Truncated,    // an odd number of digits, fewer than five bytes, or fewer data bytes than its count
    TooLong,      // more data bytes than its count, or more bytes than the record area holds
    BadChecksum,  // the bytes do not sum to 0
};

struct HexRecord {
    uint8_t count = 0;
    uint16_t address = 0;
    uint8_t type = 0;
    std::span<const uint8_t> data;  // exactly `count` bytes, inside the caller's record area
};

constexpr bool IsHexLineBreak(uint8_t c) { return c == '\r' || c == '\n'; }
// Blanks that may trail a record, or fill a line of their own.
constexpr bool IsHexBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Decodes the line that starts at text[pos] and runs to the next CR or LF or the
// end of the text; `lineEnd` is set to where it stops (for Record and Blank).
// The record's data points into `area`, which must outlive it. Nothing outside
// the text and the area is read or written.
HexLineKind DecodeHexLine(std::span<const uint8_t> text, std::size_t pos, std::array<uint8_t, kHexRecordArea>& area,
                          HexRecord& record, std::size_t& lineEnd);

}  // namespace kelpie
