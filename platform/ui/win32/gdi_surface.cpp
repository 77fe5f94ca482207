#include "platform/ui/win32/win32_common.h"
#include "platform/ui/win32/gdi_surface.h"

#include <string>
#include <vector>


namespace ui::win32 {

GdiSurface::GdiSurface(HDC dc, Rect paintRect) : dc_(dc), paintRect_(paintRect) {
    savedDc_ = SaveDC(dc_);
    ClearClip();
    SetTextAlign(dc_, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    SelectFont(SystemFixedFont());
}

GdiSurface::~GdiSurface() { RestoreDC(dc_, savedDc_); }

void GdiSurface::FillRect(const Rect& rect, Color color) {
    if (rect.IsEmpty()) return;
    const RECT r = ToRECT(rect);
    SetBkColor(dc_, color);
    ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void GdiSurface::SetClip(const Rect& rect) {
    const Rect r = rect.Intersected(paintRect_);
    HRGN rgn = CreateRectRgn(r.left, r.top, std::max(r.left, r.right), std::max(r.top, r.bottom));
    SelectClipRgn(dc_, rgn);
    DeleteObject(rgn);
}

void GdiSurface::ClearClip() { SetClip(paintRect_); }

void GdiSurface::SelectFont(const Font& font) {
    font_ = font;
    metrics_ = MeasureFont(font);
    SelectObject(dc_, FontHandle(font));
}

// Each character in a cell of the whole-pixel advance of '0', the grid the
// layouts are computed on.
void GdiSurface::Cells(Point origin, std::string_view latin1, Color text, const Color* back) {
    std::wstring wide(latin1.size(), L'\0');
    for (size_t i = 0; i < latin1.size(); ++i) wide[i] = wchar_t(uint8_t(latin1[i]));
    std::vector<INT> dx(wide.size(), metrics_.zeroAdvance);
    SetTextColor(dc_, text);
    UINT options = 0;
    RECT box{origin.x, origin.y, origin.x + int(wide.size()) * metrics_.zeroAdvance, origin.y + metrics_.height};
    if (back) {
        SetBkColor(dc_, *back);
        SetBkMode(dc_, OPAQUE);
        options = ETO_OPAQUE;
    } else {
        SetBkMode(dc_, TRANSPARENT);
    }
    ExtTextOutW(dc_, origin.x, origin.y, options, back ? &box : nullptr, wide.data(), UINT(wide.size()), dx.data());
}

void GdiSurface::DrawText(Point origin, std::string_view latin1, Color text) { Cells(origin, latin1, text, nullptr); }

void GdiSurface::DrawTextOpaque(Point origin, std::string_view latin1, Color text, Color back) {
    Cells(origin, latin1, text, &back);
}

}  // namespace ui::win32
