// Chinese in the window on Windows: each control's own font draws it, so it
// never shows as boxes where the system links no Chinese font to the
// dialog's face. (Qt falls back by itself; this is the Win32 backend's.)
#include <string>
#include <vector>

#include "window_fixture.h"

// Last: the system header it brings makes macros of some of the layer's names.
#include "windows/real_input.h"

namespace window_test {
namespace {

using realinput::TopWindowTitled;

// How many characters of text the control's font has no glyph of itself.
int MissingGlyphs(HWND control, const std::wstring& text) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    std::wstring indices(text.size(), L'\0');
    GetGlyphIndicesW(dc, text.c_str(), int(text.size()), reinterpret_cast<WORD*>(indices.data()),
                     GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    int missing = 0;
    for (const wchar_t i : indices) missing += WORD(i) == 0xFFFF;
    return missing;
}

// The Chinese characters of a control's text its font has no glyph of.
std::wstring Undrawn(HWND control) {
    wchar_t text[512] = {};
    GetWindowTextW(control, text, 512);
    std::wstring chinese;
    for (const wchar_t* c = text; *c; ++c)
        if (*c >= 0x2E80) chinese += *c;
    return chinese.empty() || MissingGlyphs(control, chinese) == 0 ? L"" : chinese;
}

TEST_F(MainWindow, ChineseInTheWindowIsDrawnByEachControlsOwnFont) {
    CKelpie_APDlg& w = Open("[Setting]\nLanguage=1\n");
    ASSERT_TRUE(uit::ShowAndActivate(w));
    const std::wstring chinese = L"\u8bf7\u91cd\u65b0\u4e0a\u7535\uff08\u66f4\u65b0\u82af\u7247\uff09";  // 请重新上电（更新芯片）
    w.AppendMessage(u"001 - " + std::u16string(chinese.begin(), chinese.end()) + u" =>Pass\r\n");
    const HWND pane = GetDlgItem(TopWindowTitled(w.GetWindowText()), IDC_MESSAGE);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(MissingGlyphs(pane, chinese), 0);
    EXPECT_EQ(MissingGlyphs(pane, L"001 - =>Pass"), 0) << "the face draws the Latin of the lines too";
    std::vector<std::wstring> undrawn;
    EnumChildWindows(
        GetParent(pane),
        [](HWND control, LPARAM p) -> BOOL {
            if (const std::wstring missing = Undrawn(control); !missing.empty())
                reinterpret_cast<std::vector<std::wstring>*>(p)->push_back(missing);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&undrawn));
    EXPECT_TRUE(undrawn.empty()) << undrawn.size() << " controls show boxes";
    EXPECT_TRUE(uit::CaptureToPng(w, Screenshot("message_pane_chinese.png")));
}

}  // namespace
}  // namespace window_test
