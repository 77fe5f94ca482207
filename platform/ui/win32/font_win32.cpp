/*
 * Turns the portable Font description into Win32 GDI fonts and measures text with them. LogFontOf
 * starts from the system message font and overrides face, size, weight and pitch. FontHandle keeps
 * one HFONT per (family, size, bold, fixed) key for the program's life, and MeasureFont caches
 * metrics under the same key. Measuring goes through WithFont, which selects the cached handle
 * into a screen DC and restores the DC's previous object before releasing it. When text holds
 * Chinese characters the chosen face lacks, FontDrawing swaps in the first listed Chinese face
 * whose own glyphs cover them.
 */
#include "platform/ui/win32/win32_common.h"

#include <cmath>
#include <map>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/ui/dialog_units.h"
#include "platform/ui/font.h"

namespace ui {
namespace win32 {
namespace {

using FontKey = std::tuple<std::string, int, bool, bool>;
// The key holds every Font field LogFontOf reads, so fonts with equal keys build the same LOGFONT
// and can share one cached handle.
FontKey KeyOf(const Font& f) { return {f.family, f.pointSize, f.bold, f.fixedRole}; }

int ScreenDpi() {
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    // A zero or negative answer becomes 96, so MulDiv here and the division in SystemUiFont never
    // divide by zero.
    return dpi > 0 ? dpi : 96;
}

LOGFONTW MessageFont() {
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof(m);
    // If the metrics query fails, the stock GUI font's LOGFONT stands in.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0)) {
        LOGFONTW lf{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
        return lf;
    }
    return m.lfMessageFont;
}

// Runs fn with the font selected into a screen DC.
template <class F>
auto WithFont(const Font& font, F fn) {
    HDC dc = GetDC(nullptr);
    // The handle comes from FontHandle's cache and is not deleted here; putting the old object
    // back before ReleaseDC leaves the DC as it was found.
    HGDIOBJ old = SelectObject(dc, FontHandle(font));
    auto result = fn(dc);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return result;
}

bool FaceExists(const std::wstring& face) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // lf was zeroed and at most LF_FACESIZE-1 characters are copied, so the name stays terminated
    // even when cut to 31 characters.
    wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(
        dc, &lf, [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) -> int {
            *reinterpret_cast<bool*>(p) = true;
            // Returning 0 stops the enumeration at the first match; found stays false when nothing
            // matches.
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

// The Chinese characters of text (ideographs, CJK punctuation and full-width
// forms): what a Latin face lacks.
std::wstring ChineseOf(std::u16string_view text) {
    std::wstring chinese;
    // Each UTF-16 unit is tested alone, so surrogate pairs are dropped. Example: u"A中。" yields
    // L"中。", since 0x4E2D and 0x3002 fall in the first range.
    for (const char16_t c : text)
        if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
            (c >= 0xFF00 && c <= 0xFFEF))
            chinese += wchar_t(c);
    return chinese;
}

// Whether the font's own glyphs (not a linked font's) draw every character.
bool HasGlyphs(HFONT font, const std::wstring& chars) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    // Glyph indices are 16-bit WORDs written into the 16-bit wchar_t slots; missing glyphs come
    // back as 0xFFFF because of the mark flag.
    std::wstring indices(chars.size(), L'\0');
    const DWORD n = GetGlyphIndicesW(dc, chars.c_str(), int(chars.size()), reinterpret_cast<WORD*>(indices.data()),
                                     GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (n == GDI_ERROR) return false;
    for (const wchar_t i : indices)
        if (WORD(i) == 0xFFFF) return false;
    return true;
}

// The faces that carry Chinese, as Windows and Linux systems name them,
// then whatever else the system lists for the Chinese character set.
std::vector<std::wstring> ChineseFaces() {
    // The named faces come first so they are tried before enumeration order; enumerated duplicates
    // of them are only tested again against the cache.
    std::vector<std::wstring> faces = {L"Microsoft YaHei UI", L"Microsoft YaHei", L"SimSun", L"NSimSun", L"SimHei",
                                       L"WenQuanYi Micro Hei", L"WenQuanYi Zen Hei", L"Noto Sans CJK SC",
                                       L"Noto Sans SC", L"Source Han Sans SC", L"Droid Sans Fallback"};
    LOGFONTW lf{};
    lf.lfCharSet = GB2312_CHARSET;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(
        dc, &lf,
        [](const LOGFONTW* f, const TEXTMETRICW*, DWORD, LPARAM p) -> int {
            auto& list = *reinterpret_cast<std::vector<std::wstring>*>(p);
            if (f->lfFaceName[0] != L'@') list.push_back(f->lfFaceName);  // '@': the vertical variants
            // Returning 1 keeps the enumeration going over every family.
            return 1;
        },
        reinterpret_cast<LPARAM>(&faces), 0);
    ReleaseDC(nullptr, dc);
    return faces;
}

}  // namespace

HFONT FontDrawing(HFONT font, std::u16string_view text) {
    const std::wstring chinese = ChineseOf(text);
    // With no Chinese text, a null font or full coverage, the font is returned unchanged; if no
    // candidate covers the text, the original is returned too.
    if (chinese.empty() || !font || HasGlyphs(font, chinese)) return font;
    // Fonts made here live as long as the program, like FontHandle's.
    static std::map<std::tuple<std::wstring, LONG, LONG>, HFONT> made;
    LOGFONTW lf{};
    if (!GetObjectW(font, sizeof lf, &lf)) return font;
    for (const std::wstring& face : ChineseFaces()) {
        if (!FaceExists(face)) continue;
        // The cached font copies every other LOGFONT field from the first font seen with this
        // face, height and weight.
        auto key = std::make_tuple(face, lf.lfHeight, lf.lfWeight);
        auto it = made.find(key);
        if (it == made.end()) {
            LOGFONTW with = lf;
            // Clearing the whole name keeps the last slot zero, so a truncated face stays
            // terminated.
            wmemset(with.lfFaceName, 0, LF_FACESIZE);
            wcsncpy(with.lfFaceName, face.c_str(), LF_FACESIZE - 1);
            // Charset and pitch are reset so the base font's fixed pitch or family does not steer
            // the match away from the named face.
            with.lfCharSet = DEFAULT_CHARSET;
            with.lfPitchAndFamily = DEFAULT_PITCH;
            // A failed creation stores null, which is skipped on this and every later call.
            it = made.emplace(key, CreateFontIndirectW(&with)).first;
        }
        if (it->second && HasGlyphs(it->second, chinese)) return it->second;
    }
    return font;
}

LOGFONTW LogFontOf(const Font& font) {
    LOGFONTW lf = MessageFont();
    std::wstring face;
    // Face precedence is the explicit family, then the system fixed face for fixed roles, else the
    // message font's own face stays.
    if (!font.family.empty()) face = Utf8ToWide(font.family);
    else if (font.fixedRole) face = Utf8ToWide(SystemFixedFont().family);
    if (!face.empty()) {
        wmemset(lf.lfFaceName, 0, LF_FACESIZE);
        wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    }
    int points = font.pointSize;
    // Example: a fixed role with pointSize 0 becomes 10 points. At 96 dpi lfHeight = -MulDiv(10,
    // 96, 72) = -13, and the negative sign asks for character height. Other non-positive sizes
    // keep the message font's height.
    if (points <= 0 && font.fixedRole) points = 10;
    if (points > 0) lf.lfHeight = -MulDiv(points, ScreenDpi(), 72);
    lf.lfWidth = 0;
    lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = lf.lfUnderline = lf.lfStrikeOut = 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    // Pitch is overridden only when a face was chosen; otherwise the message font's pitch stays.
    if (font.fixedRole || !font.family.empty()) lf.lfPitchAndFamily = font.fixedRole ? (FIXED_PITCH | FF_MODERN) : DEFAULT_PITCH;
    return lf;
}

HFONT FontHandle(const Font& font) {
    // One handle is created per distinct key and never deleted; a failed creation caches null too.
    static std::map<FontKey, HFONT> cache;
    const auto key = KeyOf(font);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const LOGFONTW lf = LogFontOf(font);
    HFONT h = CreateFontIndirectW(&lf);
    cache.emplace(key, h);
    return h;
}

}  // namespace win32

Font SystemUiFont() {
    const LOGFONTW lf = win32::MessageFont();
    // Example: lfHeight -12 at 96 dpi gives 12*72/96 = 9 points. abs also accepts positive cell
    // heights.
    const int points = int(std::lround(std::abs(lf.lfHeight) * 72.0 / win32::ScreenDpi()));
    return Font{win32::WideToUtf8(lf.lfFaceName), points, false, false};
}

Font SystemFixedFont() {
    // The first of the usual fixed-pitch faces that is there and measures fixed,
    // as the Linux side measures; else the stock fixed-pitch ANSI font's face.
    static const Font chosen = [] {
        for (const wchar_t* face : {L"Consolas", L"Lucida Console", L"Courier New", L"DejaVu Sans Mono",
                                    L"Liberation Mono", L"Noto Sans Mono"}) {
            if (!win32::FaceExists(face)) continue;
            const Font f{win32::WideToUtf8(face), 10, false, true};
            // IsFixedPitch goes through FontHandle, so each candidate tried leaves a cached handle
            // behind.
            if (IsFixedPitch(f)) return f;
        }
        LOGFONTW lf{};
        GetObjectW(GetStockObject(ANSI_FIXED_FONT), sizeof(lf), &lf);
        return Font{win32::WideToUtf8(lf.lfFaceName), 10, false, true};
    }();
    return chosen;
}

bool IsFixedPitch(const Font& font) {
    // Measured: the font's own pitch flag is not always right.
    return win32::WithFont(font, [](HDC dc) {
        SIZE zero{};
        // Every test character must match the advance of "0": digits, the narrow i, the wide W, a
        // period and a space. The view drops the literal's terminator.
        if (!GetTextExtentPoint32W(dc, L"0", 1, &zero) || zero.cx <= 0) return false;
        for (const wchar_t c : std::wstring_view(L"0123456789iW. ")) {
            SIZE s{};
            // A failed call leaves s.cx at 0, which differs from the positive zero width and so
            // reports proportional.
            GetTextExtentPoint32W(dc, &c, 1, &s);
            if (s.cx != zero.cx) return false;
        }
        return true;
    });
}

FontMetrics MeasureFont(const Font& font) {
    static std::map<win32::FontKey, FontMetrics> cache;
    const auto key = win32::KeyOf(font);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const FontMetrics m = win32::WithFont(font, [](HDC dc) {
        FontMetrics out;
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        SIZE zero{}, letters{};
        GetTextExtentPoint32W(dc, L"0", 1, &zero);
        static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        // The total width of all 52 letters is handed to AverageWidthOfLetters.
        GetTextExtentPoint32W(dc, kLetters, 52, &letters);
        out.zeroAdvance = zero.cx;
        out.height = tm.tmHeight;
        out.ascent = tm.tmAscent;
        out.averageWidth = AverageWidthOfLetters(letters.cx);
        return out;
    });
    cache.emplace(key, m);
    return m;
}

int TextWidth(const Font& font, std::string_view latin1) {
    std::wstring wide(latin1.size(), L'\0');
    // The uint8_t cast stops sign extension, so byte 0xE9 becomes U+00E9, not U+FFE9.
    for (size_t i = 0; i < latin1.size(); ++i) wide[i] = wchar_t(uint8_t(latin1[i]));
    return win32::WithFont(font, [&](HDC dc) {
        SIZE s{};
        GetTextExtentPoint32W(dc, wide.data(), int(wide.size()), &s);
        return int(s.cx);
    });
}

int StringWidth(const Font& font, std::u16string_view text) {
    return win32::WithFont(font, [&](HDC dc) {
        // This replaces the font WithFont selected, and WithFont still restores the DC's original
        // object afterwards. The char16_t units are read as the 16-bit wchar_t.
        SelectObject(dc, win32::FontDrawing(win32::FontHandle(font), text));
        SIZE s{};
        GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.data()), int(text.size()), &s);
        return int(s.cx);
    });
}

}  // namespace ui
