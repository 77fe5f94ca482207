/*
 * Lays a serial number into an image: as four raw bytes in either byte order, or as a fixed count
 * of zero-padded decimal or uppercase hexadecimal digits. ParseSerialFormat and ParseSerialStart
 * turn command-line text into a SerialFormat and a start/step pair. Name writes a format back in
 * the same text, so "ascii:6" round-trips. Largest gives the ceiling a number must stay within
 * before EncodeSerial lays it out in Width() bytes.
 */
#include "records/serial_format.h"

#include <cerrno>
#include <cstdlib>

namespace records {

size_t SerialFormat::Width() const {
    return kind == Kind::U32Le || kind == Kind::U32Be ? 4 : size_t(digits);
}

uint64_t SerialFormat::Largest() const {
    if (kind == Kind::U32Le || kind == Kind::U32Be) return UINT32_MAX;
    uint64_t largest = 1;
    // Multiplies the base once per digit and then subtracts one, so ascii:3 gives 10*10*10-1 = 999
    // and hex:2 gives 16*16-1 = 255. The parser's digit caps of 18 and 15 keep the product inside
    // 64 bits.
    for (int k = 0; k < digits; ++k) largest *= kind == Kind::Ascii ? 10 : 16;
    return largest - 1;
}

std::string SerialFormat::Name() const {
    switch (kind) {
        case Kind::U32Le: return "u32le";
        case Kind::U32Be: return "u32be";
        case Kind::Ascii: return "ascii:" + std::to_string(digits);
        case Kind::Hex: return "hex:" + std::to_string(digits);
    }
    return {};
}

namespace {

bool ParseNumber(const std::string& text, uint64_t& value) {
    // strtoull itself would accept a sign or leading spaces, and would wrap "-1" to the largest
    // value, so those are refused before it runs.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    errno = 0;
    char* end = nullptr;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    value = std::strtoull(hex ? text.c_str() + 2 : text.c_str(), &end, hex ? 16 : 10);
    // The whole text must be consumed and at least one digit read, so "12x" and a bare "0x" both
    // fail; ERANGE from an overflowing number fails too.
    return errno == 0 && end && *end == '\0' && end != (hex ? text.c_str() + 2 : text.c_str());
}

}  // namespace

std::optional<SerialFormat> ParseSerialFormat(const std::string& text, std::string& error) {
    SerialFormat format;
    // A default SerialFormat already has kind U32Le.
    if (text == "u32le") return format;
    if (text == "u32be") {
        format.kind = SerialFormat::Kind::U32Be;
        return format;
    }
    const size_t colon = text.find(':');
    // With no colon, substr takes the whole text, so "ascii" alone gets the general message below.
    const std::string kind = text.substr(0, colon);
    uint64_t digits = 0;
    if (colon != std::string::npos && (kind == "ascii" || kind == "hex") &&
        ParseNumber(text.substr(colon + 1), digits)) {
        // Example: "hex:16" parses to 16, exceeds 15, and gets "hex takes 1 to 15 digits";
        // "ascii:0" fails the lower bound the same way.
        const uint64_t most = kind == "ascii" ? 18 : 15;
        if (digits >= 1 && digits <= most) {
            format.kind = kind == "ascii" ? SerialFormat::Kind::Ascii : SerialFormat::Kind::Hex;
            format.digits = int(digits);
            return format;
        }
        error = "--serial-format " + text + ": " + kind + " takes 1 to " + std::to_string(most) + " digits";
        return std::nullopt;
    }
    error = "--serial-format " + text + ": expected u32le, u32be, ascii:N or hex:N";
    return std::nullopt;
}

bool ParseSerialStart(const std::string& text, uint64_t& start, uint64_t& step, std::string& error) {
    const size_t colon = text.find(':');
    step = 1;
    if (!ParseNumber(text.substr(0, colon), start) ||
        (colon != std::string::npos && (!ParseNumber(text.substr(colon + 1), step) || step == 0)) ||
        start > uint64_t(INT64_MAX) || step > uint64_t(INT64_MAX)) {
        error = "--serial-number " + text + ": expected START or START:STEP (numbers, STEP at least 1)";
        return false;
    }
    return true;
}

std::vector<uint8_t> EncodeSerial(const SerialFormat& format, uint64_t number) {
    std::vector<uint8_t> bytes(format.Width());
    switch (format.kind) {
        case SerialFormat::Kind::U32Le:
            for (int k = 0; k < 4; ++k) bytes[k] = uint8_t(number >> (8 * k));
            break;
        case SerialFormat::Kind::U32Be:
            for (int k = 0; k < 4; ++k) bytes[3 - k] = uint8_t(number >> (8 * k));
            break;
        case SerialFormat::Kind::Ascii:
        case SerialFormat::Kind::Hex: {
            const unsigned base = format.kind == SerialFormat::Kind::Ascii ? 10 : 16;
            // Fills from the last byte backwards, so number 42 as ascii:5 becomes "00042". Digits
            // beyond the width are dropped, so the number must not exceed Largest().
            for (size_t k = bytes.size(); k-- > 0;) {
                bytes[k] = uint8_t("0123456789ABCDEF"[number % base]);
                number /= base;
            }
            break;
        }
    }
    return bytes;
}

}  // namespace records
