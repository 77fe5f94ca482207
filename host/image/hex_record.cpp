#include "host/image/hex_record.h"

#include <bit>
#include <cstring>

namespace kelpie {
namespace {

constexpr bool IsHexDigit(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// For hex digits only: 0-9, A-F and a-f.
constexpr uint8_t DigitValue(uint8_t c) { return static_cast<uint8_t>((c & 0x0F) + ((c >> 6) & 1) * 9); }

constexpr uint64_t kOnes = 0x0101010101010101;

uint64_t Load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// The top bit of every lane whose character lies strictly between m and n
// (m below 128, n at most 128); lanes of 0x80 and above never count, and no lane
// borrows from or carries into its neighbour.
constexpr uint64_t Between(uint64_t chars, uint64_t m, uint64_t n) {
    const uint64_t low = chars & (kOnes * 0x7F);
    return (kOnes * (127 + n) - low) & ~chars & (low + kOnes * (127 - m)) & (kOnes * 0x80);
}

// True when all eight characters are hex digits: the eight-at-a-time path is
// taken only then, and one char at a time otherwise.
constexpr bool AllHexDigits(uint64_t chars) {
    return (Between(chars, '0' - 1, '9' + 1) | Between(chars, 'A' - 1, 'F' + 1) | Between(chars, 'a' - 1, 'f' + 1)) ==
           kOnes * 0x80;
}

// Eight digits to their four bytes by the same rule as DigitValue, lane by lane:
// no lane can carry into the next (a digit value is at most 15, a pair at most 255).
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

constexpr bool EndsDigits(const uint8_t* chars, std::size_t pos, std::size_t size) {
    return pos == size || IsHexLineBreak(chars[pos]) || IsHexBlank(chars[pos]);
}

}  // namespace

HexLineKind DecodeHexLine(std::span<const uint8_t> text, std::size_t pos, std::array<uint8_t, kHexRecordArea>& area,
                          HexRecord& record, std::size_t& lineEnd) {
    const uint8_t* const chars = text.data();
    const std::size_t size = text.size();
    if (chars[pos] != ':') {
        while (pos < size && IsHexBlank(chars[pos])) ++pos;
        if (pos < size && !IsHexLineBreak(chars[pos])) return HexLineKind::NotARecord;
        lineEnd = pos;
        return HexLineKind::Blank;
    }
    ++pos;

    // The line is scanned and decoded in one go, up to the first blank or line break.
    std::size_t n = 0;
    unsigned sum = 0;
    for (;;) {
        if (pos + 8 <= size && n + 4 <= kHexRecordArea) {
            const uint64_t eight = Load8(chars + pos);
            if (AllHexDigits(eight)) {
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
        if (EndsDigits(chars, pos, size)) break;
        if (!IsHexDigit(chars[pos])) return HexLineKind::NotARecord;
        if (EndsDigits(chars, pos + 1, size)) {
            // Half a byte at the end of the line; anything but blanks after it makes it no record.
            std::size_t next = pos + 1;
            while (next < size && IsHexBlank(chars[next])) ++next;
            return next == size || IsHexLineBreak(chars[next]) ? HexLineKind::Truncated : HexLineKind::NotARecord;
        }
        if (!IsHexDigit(chars[pos + 1])) return HexLineKind::NotARecord;
        if (n == kHexRecordArea) return HexLineKind::TooLong;
        const auto value = static_cast<uint8_t>(DigitValue(chars[pos]) * 16 + DigitValue(chars[pos + 1]));
        area[n++] = value;
        sum += value;
        pos += 2;
    }
    // Blanks may trail the digits; nothing else may.
    while (pos < size && IsHexBlank(chars[pos])) ++pos;
    if (pos < size && !IsHexLineBreak(chars[pos])) return HexLineKind::NotARecord;
    lineEnd = pos;

    // A line cut short usually fails its checksum too; saying it was cut is more use.
    if (n < kRecordOverhead || area[0] > n - kRecordOverhead) return HexLineKind::Truncated;
    if (area[0] < n - kRecordOverhead) return HexLineKind::TooLong;
    if ((sum & 0xFF) != 0) return HexLineKind::BadChecksum;

    record.count = area[0];
    record.address = static_cast<uint16_t>(area[1] << 8 | area[2]);
    record.type = area[3];
    record.data = std::span<const uint8_t>(area.data() + 4, area[0]);
    return HexLineKind::Record;
}

}  // namespace kelpie
