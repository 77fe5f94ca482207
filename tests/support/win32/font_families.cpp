#include "support/font_families.h"

#include <windows.h>

#include <algorithm>

// As GDI enumerates them; the sideways (@) variants of East Asian fonts are
// the same families.
std::vector<std::string> InstalledFontFamilies() {
    std::vector<std::string> families;
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(
        dc, &lf,
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM p) -> int {
            auto& out = *reinterpret_cast<std::vector<std::string>*>(p);
            const wchar_t* face = font->lfFaceName;
            if (face[0] == L'@' || face[0] == 0) return 1;
            char utf8[LF_FACESIZE * 4] = {};
            WideCharToMultiByte(CP_UTF8, 0, face, -1, utf8, sizeof utf8, nullptr, nullptr);
            if (std::find(out.begin(), out.end(), utf8) == out.end()) out.push_back(utf8);
            return 1;
        },
        reinterpret_cast<LPARAM>(&families), 0);
    ReleaseDC(nullptr, dc);
    return families;
}
