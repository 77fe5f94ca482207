// Building Intel HEX text for tests, one record at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace imagetest {

using Bytes = std::vector<uint8_t>;

// One record line with its checksum, no line break. A record holds at most 255
// data bytes; more would be written with a wrong count.
inline std::string Record(uint8_t type, uint16_t address, const Bytes& data) {
    if (data.size() > 255) throw std::length_error("a HEX record holds at most 255 data bytes");
    Bytes all{static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
              type};
    all.insert(all.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (uint8_t b : all) sum = static_cast<uint8_t>(sum + b);
    all.push_back(static_cast<uint8_t>(-sum));
    std::string line = ":";
    char digits[3];
    for (uint8_t b : all) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        line += digits;
    }
    return line;
}

inline std::string Data(uint16_t address, const Bytes& data) { return Record(0x00, address, data) + "\r\n"; }
inline std::string LinearBase(uint16_t upper) {
    return Record(0x04, 0, {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)}) + "\r\n";
}
inline std::string SegmentBase(uint16_t segment) {
    return Record(0x02, 0, {static_cast<uint8_t>(segment >> 8), static_cast<uint8_t>(segment)}) + "\r\n";
}
inline const std::string kEndOfFile = ":00000001FF\r\n";

// n bytes counting up from `first`.
inline Bytes Count(std::size_t n, uint8_t first = 0) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(first + i);
    return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Fill(std::size_t n, uint8_t value = 0xFF) { return Bytes(n, value); }

}  // namespace imagetest
