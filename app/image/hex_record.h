// One line of an Intel HEX file, decoded into its record.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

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

// `line` holds no CR or LF. The record's data points into `area`, which must outlive it.
HexLineKind DecodeHexLine(std::string_view line, std::array<uint8_t, kHexRecordArea>& area, HexRecord& record);

}  // namespace kelpie
