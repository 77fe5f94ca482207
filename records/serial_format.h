// How a serial number is laid into the image: four bytes either way round, or
// N decimal or hexadecimal digits, zero-padded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace records {

struct SerialFormat {
    enum class Kind { U32Le, U32Be, Ascii, Hex };
    Kind kind = Kind::U32Le;
    int digits = 0;  // Ascii and Hex

    size_t Width() const;     // bytes in the image
    uint64_t Largest() const; // the largest number that fits
    std::string Name() const; // as written on the command line
};

// "u32le", "u32be", "ascii:N" (1..18), "hex:N" (1..15); nullopt with `error` set otherwise.
std::optional<SerialFormat> ParseSerialFormat(const std::string& text, std::string& error);
// "START" or "START:STEP", decimal or 0x hexadecimal; STEP at least 1.
bool ParseSerialStart(const std::string& text, uint64_t& start, uint64_t& step, std::string& error);
// The bytes of `number`, which must fit.
std::vector<uint8_t> EncodeSerial(const SerialFormat& format, uint64_t number);

}  // namespace records
