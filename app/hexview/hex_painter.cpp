/*
 * Paints the whole hex view in one call: the window background first, then, clipped to the text
 * area, the optional address column, the hex column with the selection over it, and the optional
 * character column. Each column fills its own background before its rows are drawn. Only the rows
 * that RowsToPaint picks for the paint rectangle get text. One string buffer is reused for every
 * row's text, and every column shifts left by the horizontal scroll.
 */
#include "app/hexview/hex_painter.h"

#include <algorithm>
#include <span>
#include <string>

#include "app/hexview/hex_selection.h"
#include "app/hexview/hex_text.h"

namespace hexview {

void PaintHexView(ui::PaintSurface& surface, const PaintInput& in) {
    const HexGeometry& g = *in.geometry;
    const HexColors& c = *in.colors;
    const ui::Rect paint = surface.PaintRect();
    const ui::Rect& t = g.textRect;

    // Every pixel is painted here, so nothing is ever erased separately.
    surface.FillRect(paint, c.windowBack);
    // With no data, only the background is drawn; the return comes before the clip is set, so
    // there is no clip to clear.
    if (!in.data || in.length < 1) return;
    // The clip reaches 2 pixels past the left and right of the text rectangle, and everything
    // drawn after it, scrolled columns included, is cut to it until ClearClip.
    surface.SetClip({t.left - 2, t.top, t.right + 2, t.bottom});

    const RowSpan rows = RowsToPaint(g, in.topRow, in.length, paint);
    const int cw = g.charWidth;
    const int scroll = int(in.horzScroll);
    auto rowTop = [&](int r) { return t.top + r * g.lineHeight; };
    auto rowBytes = [&](int r, uint32_t& first) {
        // Row r counts from topRow: with 16 bytes a row, topRow 3 and r 2 give first byte (3+2)*16
        // = 80, multiplied in 64 bits before the cast.
        first = uint32_t((uint64_t(in.topRow) + uint64_t(r)) * g.rowBytes);
        // The last row may be short: a length of 90 leaves the row at 80 only 10 bytes.
        return uint32_t(std::min<uint64_t>(g.rowBytes, uint64_t(in.length) - first));
    };
    std::string text;
    // Two digits and a blank per byte is the longest row text, so the buffer is reserved once.
    text.reserve(size_t(3) * g.rowBytes + 32);

    if (in.showAddress) {
        const int x = t.left + g.addrX - scroll;
        surface.FillRect({x, t.top, x + g.addrWidth - 5, t.bottom}, c.addrBack);
        for (int r = rows.begin; r < rows.end; ++r) {
            uint32_t first;
            rowBytes(r, first);
            surface.DrawTextOpaque({x, rowTop(r)}, AddressText(first, in.addressDigits), c.addrText, c.addrBack);
        }
    }

    {
        const int x = t.left + g.hexX - scroll;
        // The width is 3 cells per byte less the trailing blank: 16 bytes give 47 cells.
        surface.FillRect({x, t.top, x + (3 * int(g.rowBytes) - 1) * cw, t.bottom}, c.hexBack);
        // The selection uses highlight colours while the view has focus, and button-face colours
        // otherwise.
        const ui::Color selBack = in.focus ? c.sysHighlight : c.sysButtonFace;
        const ui::Color selText = in.focus ? c.sysHighlightText : c.sysWindowText;
        for (int r = rows.begin; r < rows.end; ++r) {
            uint32_t first;
            const uint32_t n = rowBytes(r, first);
            text.clear();
            AppendRowHex(text, std::span<const uint8_t>(in.data + first, n));
            const int y = rowTop(r);
            surface.DrawText({x, y}, text, c.hexText);
            if (auto sel = SelectedCharsInRow(first, n, in.selStart, in.selEnd)) {
                // The selected characters are painted again over the plain text: a box from one
                // pixel below the row top to one pixel past the last character, then the same
                // substring in the selection colour.
                surface.FillRect({x + sel->first * cw, y + 1, x + sel->end * cw + 1, y + g.lineHeight}, selBack);
                surface.DrawText({x + sel->first * cw, y},
                                 std::string_view(text).substr(size_t(sel->first), size_t(sel->end - sel->first)), selText);
            }
        }
    }

    if (in.showChars) {
        const int x = t.left + g.charColX - scroll;
        surface.FillRect({x, t.top, x + g.charColWidth, t.bottom}, c.charBack);
        for (int r = rows.begin; r < rows.end; ++r) {
            uint32_t first;
            const uint32_t n = rowBytes(r, first);
            text.clear();
            AppendRowChars(text, std::span<const uint8_t>(in.data + first, n));
            surface.DrawTextOpaque({x, rowTop(r)}, text, c.charText, c.charBack);
        }
    }
    surface.ClearClip();
}

}  // namespace hexview
