/*
 * Draws onto a GDI device context for the cell-based surface: solid fills, transparent strings,
 * clipping and fixed-advance text cells. The constructor saves the DC's state and sets top-left
 * text alignment, a cleared clip and the system fixed font. The destructor restores that saved
 * state, which also undoes every font and clip selected in between. Only one surface should wrap a
 * given DC at a time.
 */
#include "platform/ui/win32/win32_common.h"
#include "platform/ui/win32/gdi_surface.h"

#include <string>
#include <vector>


namespace ui::win32 {

GdiSurface::GdiSurface(HDC dc, Rect paintRect) : CellSurface(paintRect), dc_(dc) {
    // The level returned here is what the destructor restores, so text colour, background mode,
    // clip region and font all revert together.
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
    // ExtTextOutW with ETO_OPAQUE and no characters only fills the rectangle with the background
    // colour just set.
    ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void GdiSurface::DrawString(Point origin, std::u16string_view text, Color color) {
    const HFONT font = FontHandle(SelectedFont());
    // FontDrawing picks the font used for this text; the selected font goes back in right after
    // drawing, so SelectedFont stays true.
    SelectObject(dc_, FontDrawing(font, text));
    SetTextColor(dc_, color);
    SetBkMode(dc_, TRANSPARENT);
    ExtTextOutW(dc_, origin.x, origin.y, 0, nullptr, reinterpret_cast<const wchar_t*>(text.data()), UINT(text.size()),
                nullptr);
    SelectObject(dc_, font);
}

void GdiSurface::ApplyClip(const Rect& r) {
    // std::max keeps the region's size from going negative: an inverted rectangle becomes an empty
    // clip, so nothing draws.
    HRGN rgn = CreateRectRgn(r.left, r.top, std::max(r.left, r.right), std::max(r.top, r.bottom));
    SelectClipRgn(dc_, rgn);
    // SelectClipRgn keeps its own copy of the region, so the handle can be deleted at once.
    DeleteObject(rgn);
}

void GdiSurface::UseFont(const Font& font) { SelectObject(dc_, FontHandle(font)); }

// Each character in a cell of the whole-pixel advance of '0', the grid the
// layouts are computed on.
void GdiSurface::DrawCells(Point origin, std::string_view latin1, Color text, const Color* back) {
    const FontMetrics m = Metrics();
    std::wstring wide(latin1.size(), L'\0');
    // Each Latin-1 byte value is already its Unicode code point, so widening byte by byte converts
    // the string.
    for (size_t i = 0; i < latin1.size(); ++i) wide[i] = wchar_t(uint8_t(latin1[i]));
    std::vector<INT> dx(wide.size(), m.zeroAdvance);
    SetTextColor(dc_, text);
    UINT options = 0;
    // For example, 5 characters with an advance of 8 give a box 40 pixels wide and one line high.
    // It is the area painted when a background is given.
    RECT box{origin.x, origin.y, origin.x + int(wide.size()) * m.zeroAdvance, origin.y + m.height};
    if (back) {
        SetBkColor(dc_, *back);
        SetBkMode(dc_, OPAQUE);
        options = ETO_OPAQUE;
    } else {
        SetBkMode(dc_, TRANSPARENT);
    }
    ExtTextOutW(dc_, origin.x, origin.y, options, back ? &box : nullptr, wide.data(), UINT(wide.size()), dx.data());
}

}  // namespace ui::win32
