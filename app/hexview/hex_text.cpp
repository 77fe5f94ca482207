/*
 * Builds the texts the hex view draws and copies, and packs and unpacks the clipboard block that
 * carries raw bytes behind a 4-byte little-endian count. SelectionHexText builds its lines with
 * AppendRowHex, so copied text reads like a painted row.
 */
#include "app/hexview/hex_text.h"

#include <algorithm>
#include <cstdio>

namespace hexview {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

}  // namespace

void AppendRowHex(std::string& out, std::span<const uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out.push_back(' ');
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
}

void AppendRowChars(std::string& out, std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) out.push_back(b >= 0x20 && b <= 0x7E ? char(b) : '.');
}

std::string AddressText(uint32_t offset, uint32_t digits) {
    char format[16];
    // The format is built first so the digit count can be set at run time: 4 gives "%04X", and
    // 0x1A then prints as "001A".
    std::snprintf(format, sizeof format, "%%0%uX", digits);
    char text[32];
    std::snprintf(text, sizeof text, format, offset);
    return text;
}

std::string SelectionHexText(const uint8_t* data, uint32_t selStart, uint32_t selEnd, uint32_t rowBytes) {
    std::string out;
    // Null data, a reversed range or a zero row width give an empty text.
    if (!data || selEnd < selStart || rowBytes == 0) return out;
    uint64_t pos = selStart;
    uint64_t lineEnd;  // one past the last byte of the current line
    // With 16 bytes a row, selStart 20 and selEnd 50: column 4 gets 12 blanks and the first line
    // stops at 32, then the lines run 32 to 47 and 48 to 50.
    if (selEnd - selStart > rowBytes) {
        const uint32_t column = selStart % rowBytes;
        out.append(size_t(3) * column, ' ');
        lineEnd = uint64_t(selStart) - column + rowBytes;
    } else {
        lineEnd = uint64_t(selStart) + rowBytes;
    }
    // One past selEnd, in 64 bits, so a selEnd of 0xFFFFFFFF does not wrap to 0.
    const uint64_t end = uint64_t(selEnd) + 1;
    while (pos < end) {
        const uint64_t stop = std::min(lineEnd, end);
        AppendRowHex(out, std::span<const uint8_t>(data + pos, size_t(stop - pos)));
        out.push_back('\n');
        pos = stop;
        lineEnd = pos + rowBytes;
    }
    return out;
}

std::vector<uint8_t> PackBinaryData(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> block(4 + bytes.size());
    const auto n = uint32_t(bytes.size());
    // The count is stored low byte first: 300 bytes give 2C 01 00 00.
    block[0] = uint8_t(n);
    block[1] = uint8_t(n >> 8);
    block[2] = uint8_t(n >> 16);
    block[3] = uint8_t(n >> 24);
    std::copy(bytes.begin(), bytes.end(), block.begin() + 4);
    return block;
}

std::span<const uint8_t> BinaryDataPayload(std::span<const uint8_t> block) {
    // A block too short for the count carries no payload.
    if (block.size() < 4) return {};
    const uint32_t count = uint32_t(block[0]) | (uint32_t(block[1]) << 8) | (uint32_t(block[2]) << 16) |
                           (uint32_t(block[3]) << 24);
    // Another program's block may claim more than it holds: trust only what is there.
    const size_t n = std::min<size_t>(count, block.size() - 4);
    return block.subspan(4, n);
}

}  // namespace hexview
