#include "records/safe_text.h"

#include <cstdint>
#include <cstdio>

namespace records {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `p`, or 0 when there is none; then
// `bad` is how many bytes to take as one ill-formed part (at least 1).
size_t SequenceAt(const unsigned char* p, size_t left, size_t& bad) {
    const unsigned char b = p[0];
    bad = 1;
    if (b < 0x80) return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (b >= 0xC2 && b <= 0xDF) length = 2;
    else if (b == 0xE0) length = 3, low = 0xA0;
    else if (b >= 0xE1 && b <= 0xEC) length = 3;
    else if (b == 0xED) length = 3, high = 0x9F;  // no surrogates
    else if (b >= 0xEE && b <= 0xEF) length = 3;
    else if (b == 0xF0) length = 4, low = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) length = 4;
    else if (b == 0xF4) length = 4, high = 0x8F;  // nothing above U+10FFFF
    else return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
        if (k >= left || p[k] < lo || p[k] > hi) {
            bad = k;
            return 0;
        }
    }
    return length;
}

uint32_t CodePoint(const unsigned char* p, size_t length) {
    if (length == 1) return p[0];
    uint32_t c = p[0] & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k) c = c << 6 | (p[k] & 0x3F);
    return c;
}

void AppendHexByte(std::string& out, unsigned char b) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", b);
    out += text;
}

// Calls good(at, length) for each well-formed sequence and bad(at, length)
// for each ill-formed part, in order.
template <typename Good, typename Bad>
void Walk(std::string_view text, Good good, Bad bad) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t at = 0; at < text.size();) {
        size_t ill = 0;
        const size_t length = SequenceAt(p + at, text.size() - at, ill);
        if (length) good(at, length);
        else bad(at, ill);
        at += length ? length : ill;
    }
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    Walk(
        text, [&](size_t at, size_t length) { out.append(text.substr(at, length)); },
        [&](size_t, size_t) { out += kReplacement; });
    return out;
}

std::string VisibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    auto asBytes = [&](size_t at, size_t length) {
        for (size_t k = 0; k < length; ++k) AppendHexByte(out, p[at + k]);
    };
    Walk(
        text,
        [&](size_t at, size_t length) {
            const uint32_t c = CodePoint(p + at, length);
            if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) asBytes(at, length);
            else out.append(text.substr(at, length));
        },
        asBytes);
    return out;
}

std::string CsvCell(std::string_view text) {
    // A listing to a terminal must not ring it or move its cursor: control
    // characters are shown as the listing shows them, but for the tab and the
    // line feed, which a cell may hold.
    const std::string utf8 = ValidUtf8(text);
    std::string valid;
    valid.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    Walk(
        utf8,
        [&](size_t at, size_t length) {
            const uint32_t c = CodePoint(p + at, length);
            const bool control = (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F || (c >= 0x80 && c <= 0x9F);
            if (!control) valid.append(utf8.substr(at, length));
            else
                for (size_t k = 0; k < length; ++k) AppendHexByte(valid, p[at + k]);
        },
        [](size_t, size_t) {});
    // A plain number ("-1", an interrupted pass's result) is what a
    // spreadsheet reads as one, never a formula: it is written as it is.
    const bool number = valid.size() > 1 && valid[0] == '-' &&
                        valid.find_first_not_of("0123456789", 1) == std::string::npos;
    const bool formula =
        !number && !valid.empty() && std::string_view("=+-@\t\r").find(valid[0]) != std::string_view::npos;
    if (!formula && valid.find_first_of(",\"\n\r") == std::string::npos) return valid;
    std::string out = formula ? "\"'" : "\"";
    for (char c : valid) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}  // namespace records
