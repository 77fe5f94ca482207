/*
 * Converts between UTF-16 and UTF-8 by decoding each input unit or sequence into a code point and
 * re-encoding it with the two append helpers. Unpaired surrogates, overlong or out-of-range UTF-8,
 * encoded surrogates and stray bytes each become U+FFFD. A bad sequence consumes only its lead
 * byte, so the bytes after it are examined again.
 */
#include "platform/utf.h"

namespace platform {
namespace {

// For example, U+00E9 is below 0x800: 0xC0|(0xE9>>6) = 0xC3, then 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        // For U+1F600: 0xF600 gives high 0xD800|0x3D = 0xD83D and low 0xDC00|0x200 = 0xDE00.
        c -= 0x10000;
        out += char16_t(0xD800 | (c >> 10));
        out += char16_t(0xDC00 | (c & 0x3FF));
    }
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Each UTF-16 unit yields at least one byte, so the input size is a lower bound on the output
    // size.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Reverses the pair: for 0xD83D and 0xDE00, (0x3D<<10) + 0x200 + 0x10000 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F, extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F, extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07, extra = 3;
        } else {
            // A continuation byte with no lead, or a byte 0xF8 or above, is one replacement
            // character.
            AppendUtf16(out, 0xFFFD);
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= size_t(extra); ++k) {
            if (i + k == text.size()) break;
            const unsigned char cb = static_cast<unsigned char>(text[i + k]);
            if ((cb & 0xC0) != 0x80) break;
            c = (c << 6) | (cb & 0x3F);
        }
        // The loop reached the end of the text before all `extra` continuation bytes arrived.
        if (i + k == text.size() && k <= size_t(extra)) {
            // Cut short by the end of the text: one replacement for all of it.
            AppendUtf16(out, 0xFFFD);
            break;
        }
        const bool ok = k > size_t(extra);
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // This rejects overlong forms. For example, C0 80 decodes to 0, which is below kMin[1] =
        // 0x80. Only C0 is consumed, so the 80 then becomes a second U+FFFD.
        if (!ok || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            AppendUtf16(out, 0xFFFD);
            ++i;
            continue;
        }
        AppendUtf16(out, c);
        i += size_t(extra) + 1;
    }
    return out;
}

}  // namespace platform
