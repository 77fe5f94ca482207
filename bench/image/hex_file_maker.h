// Writes a HEX file for a benchmark: pseudo-random data from address 0, 16 bytes
// a record with a type 04 record at every 64 KiB, as linkers write them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace imagebench {

inline std::string MakeHexText(std::size_t dataBytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Forty-five characters for each 16 data bytes is one more than a full record takes, and that
    // spare character covers the type 04 records.
    text.reserve(dataBytes * 45 / 16 + 64);
    // The fixed seed makes every call with the same size give the same text.
    std::mt19937 random(20240611);
    auto put = [&](const uint8_t* record, std::size_t n) {
        text += ':';
        for (std::size_t i = 0; i < n; ++i) {
            text += kDigits[record[i] >> 4];
            text += kDigits[record[i] & 0x0F];
        }
        text += '\n';
    };
    uint8_t record[21];
    // A dataBytes of zero writes only the end record.
    for (std::size_t address = 0; address < dataBytes; address += 16) {
        // For address 0x10000, upper is 1, so the checksum is -(2+4+0+1) = 0xF9.
        if (address % 0x10000 == 0) {
            const auto upper = static_cast<uint16_t>(address >> 16);
            const uint8_t base[] = {2, 0, 0, 4, static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper),
                                    static_cast<uint8_t>(-(6 + (upper >> 8) + (upper & 0xFF)))};
            put(base, sizeof base);
        }
        // The last record can be short: for 20 bytes, the second record holds 4.
        const std::size_t count = dataBytes - address < 16 ? dataBytes - address : 16;
        record[0] = static_cast<uint8_t>(count);
        // Only the low 16 address bits go here; the type 04 record gives the rest.
        record[1] = static_cast<uint8_t>(address >> 8);
        record[2] = static_cast<uint8_t>(address);
        record[3] = 0;
        uint8_t sum = static_cast<uint8_t>(record[0] + record[1] + record[2]);
        for (std::size_t i = 0; i < count; ++i) {
            record[4 + i] = static_cast<uint8_t>(random());
            sum = static_cast<uint8_t>(sum + record[4 + i]);
        }
        // The two's complement makes the record's bytes sum to zero mod 256.
        record[4 + count] = static_cast<uint8_t>(-sum);
        put(record, 5 + count);
    }
    text += ":00000001FF\n";
    return text;
}

}  // namespace imagebench
