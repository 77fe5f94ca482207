#include "app/image/hex_record.h"

#include <bit>
#include <cstring>

namespace kelpie {
namespace {

// Digits are not validated: 0-9, A-F and a-f come out right, anything else
// yields (c AND 0x0F) plus 9 when bit 6 is set, and in practice a failed checksum.
constexpr uint8_t DigitValue(uint8_t c) { return static_cast<uint8_t>((c & 0x0F) + ((c >> 6) & 1) * 9); }

constexpr uint64_t kOnes = 0x0101010101010101;

uint64_t Load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// True when any of eight characters is below 0x10, which covers CR and LF: the
// eight-at-a-time path is taken only when none is, and one char at a time otherwise.
constexpr bool HasControl(uint64_t chars) { return ((chars - kOnes * 0x10) & ~chars & (kOnes * 0x80)) != 0; }

// Eight digits to their four bytes by the same rule as DigitValue, lane by lane:
// no lane can carry into the next (a digit value is at most 24, a pair at most 408).
// Also gives the four bytes' sum, which fits its 16-bit lane.
struct FourBytes {
    uint32_t bytes;
    unsigned sum;
};
constexpr FourBytes DecodeEight(uint64_t chars) {
    const uint64_t values = (chars & (kOnes * 0x0F)) + ((chars >> 6) & kOnes) * 9;
    constexpr uint64_t kLanes = 0x00FF00FF00FF00FF;
    const uint64_t pairs = (((values & kLanes) << 4) + ((values >> 8) & kLanes)) & kLanes;
    const auto sum = static_cast<unsigned>((pairs * 0x0001000100010001) >> 48);
    const uint64_t halves = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFF;
    return {static_cast<uint32_t>(halves | (halves >> 16)), sum};
}

// Count, two address bytes, type and checksum.
constexpr std::size_t kRecordOverhead = 5;

}  // namespace

HexLineKind DecodeHexLine(std::span<const uint8_t> text, std::size_t pos, std::array<uint8_t, kHexRecordArea>& area,
                          HexRecord& record, std::size_t& lineEnd) {
    const uint8_t* const chars = text.data();
    const std::size_t size = text.size();
    if (chars[pos] != ':') {
        while (pos < size && !IsHexLineBreak(chars[pos])) ++pos;
        lineEnd = pos;
        return HexLineKind::NotARecord;
    }
    ++pos;

    // The line is scanned and decoded in one go. Half a byte before the line's
    // end, or more bytes than the record area holds, cannot be decoded without
    // guessing: such a line ends the file like a checksum failure does.
    std::size_t n = 0;
    unsigned sum = 0;
    for (;;) {
        if (pos + 8 <= size && n + 4 <= kHexRecordArea) {
            const uint64_t eight = Load8(chars + pos);
            if (!HasControl(eight)) {
                const auto [four, fourSum] = DecodeEight(eight);
                const uint8_t bytes[4] = {static_cast<uint8_t>(four), static_cast<uint8_t>(four >> 8),
                                          static_cast<uint8_t>(four >> 16), static_cast<uint8_t>(four >> 24)};
                std::memcpy(area.data() + n, bytes, sizeof bytes);
                sum += fourSum;
                n += 4;
                pos += 8;
                continue;
            }
        }
        if (pos == size || IsHexLineBreak(chars[pos])) break;
        if (pos + 1 == size || IsHexLineBreak(chars[pos + 1]) || n == kHexRecordArea) return HexLineKind::Broken;
        const auto value = static_cast<uint8_t>(DigitValue(chars[pos]) * 16 + DigitValue(chars[pos + 1]));
        area[n++] = value;
        sum += value;
        pos += 2;
    }
    lineEnd = pos;

    if (n < kRecordOverhead || (sum & 0xFF) != 0) return HexLineKind::Broken;
    // Fewer data bytes than the count claims would make the copy read past the line.
    // More are tolerated: the checksum already covers them.
    if (area[0] > n - kRecordOverhead) return HexLineKind::Broken;

    record.count = area[0];
    record.address = static_cast<uint16_t>(area[1] << 8 | area[2]);
    record.type = area[3];
    record.data = std::span<const uint8_t>(area.data() + 4, area[0]);
    return HexLineKind::Record;
}

}  // namespace kelpie
