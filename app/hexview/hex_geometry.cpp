/*
 * Pure layout arithmetic with no window: CalcGeometry turns client size, font metrics and display
 * options into rows, column positions and scroll maxima. The other functions read that geometry
 * with the current topRow and horzScroll to map an offset to a caret rectangle, a point to an
 * offset, a range to the scrolling that shows it, and a paint rectangle to rows.
 */
#include "app/hexview/hex_geometry.h"

#include <algorithm>

namespace hexview {

HexGeometry CalcGeometry(const LayoutInput& in) {
    HexGeometry g;
    // The floor of 1 keeps the divisions below from dividing by zero.
    g.charWidth = std::max(1, in.charWidth);
    g.lineHeight = std::max(1, in.lineHeight);
    const int cw = g.charWidth;

    g.textRect = {5, 5, std::max(5, in.client.width - 5), std::max(5, in.client.height - 5)};
    const int h = g.textRect.Height();
    // E.g. h 100 and lineHeight 16 give fullRows 6 with remainder 4, so rows is 7 and the last row
    // is 4 pixels high.
    g.fullRows = h / g.lineHeight;
    if (h % g.lineHeight > 0) {
        g.rows = g.fullRows + 1;
        g.lastRowHeight = h % g.lineHeight;
    } else {
        g.rows = g.fullRows;
        g.lastRowHeight = g.lineHeight;
    }

    g.addrX = 0;
    g.addrWidth = in.showAddress ? int(in.addressDigits) * cw + 5 : 0;

    if (in.autoRowBytes) {
        int w = g.textRect.Width() - g.addrWidth;
        if (in.showChars) w -= 5;
        if (w < 0) {
            g.rowBytes = 1;
        } else {
            // A byte takes three cells in the hex column, plus one in the character column.
            const int cell = (in.showChars ? 4 : 3) * cw;
            const int lastCell = (in.showChars ? 3 : 2) * cw;  // the last byte needs no blank
            // E.g. w 410, charWidth 8, with characters: a cell is 32, so 12 whole bytes fit with
            // 26 left over, which holds the last byte's 24, giving 13.
            g.rowBytes = uint32_t(w / cell + (w % cell >= lastCell ? 1 : 0));
        }
    } else {
        g.rowBytes = in.bytesPerRow;
    }
    // A fixed count of 0, or an automatic width narrower than one byte, still gets one byte per
    // row.
    if (g.rowBytes == 0) g.rowBytes = 1;

    const int hexCells = int(3 * g.rowBytes - 1);
    g.hexX = g.addrX + g.addrWidth;
    g.hexWidth = hexCells * cw + 5;
    g.contentWidth = g.hexX + hexCells * cw;
    if (in.showChars) {
        g.charColX = g.hexX + g.hexWidth;
        g.charColWidth = int(g.rowBytes) * cw;
        g.contentWidth = g.charColX + g.charColWidth;
    }

    const uint64_t totalRows = (uint64_t(in.length) + g.rowBytes - 1) / g.rowBytes;
    // E.g. 100 bytes at 16 a row make 7 rows; with 6 whole rows shown, maxTopRow is 1.
    g.maxTopRow = totalRows > uint64_t(g.fullRows) ? uint32_t(totalRows - uint64_t(g.fullRows)) : 0;
    g.maxHorzScroll = g.contentWidth > g.textRect.Width() ? uint32_t(g.contentWidth - g.textRect.Width()) : 0;
    return g;
}

CaretPlacement PlaceCaretIn(const HexGeometry& g, uint32_t topRow, uint32_t horzScroll, uint32_t offset, bool high,
                            bool focus) {
    CaretPlacement p;
    const uint64_t rb = g.rowBytes;
    const uint64_t first = uint64_t(topRow) * rb;
    if (!focus || offset < first || offset >= (uint64_t(topRow) + uint64_t(g.rows)) * rb) return p;
    const int row = int((offset - first) / rb);
    const int column = int((offset - first) % rb);
    const int height = row == g.rows - 1 ? g.lastRowHeight : g.lineHeight;
    const ui::Rect& t = g.textRect;
    // Byte column c starts at cell 3c and its low digit at 3c+1; e.g. column 2, low digit, is cell
    // 7.
    int x = t.left + g.hexX - int(horzScroll) + (3 * column + (high ? 0 : 1)) * g.charWidth;
    const int y = t.top + 1 + row * g.lineHeight;
    int width = g.charWidth;
    // Beside the text area the caret is hidden; at its edge it is cut to the 2 pixels of margin.
    if (x + width <= t.left - 2 || x > t.right) return p;
    if (x < t.left - 2) {
        width += x - t.left + 2;
        x = t.left - 2;
    }
    if (x + width > t.right + 2) width = t.right - x + 2;
    p.visible = true;
    p.rect = {x, y, x + width, y + height};
    return p;
}

HexPos HitTestIn(const HexGeometry& g, uint32_t topRow, uint32_t horzScroll, uint32_t length, ui::Point point) {
    const ui::Rect& t = g.textRect;
    // Half a character is added so a point in the right half of a cell counts as the next cell.
    int x = point.x + int(horzScroll) - t.left + g.charWidth / 2;
    // Below the last visible row counts as that row, not the hidden one after it.
    const int yMax = std::max(0, g.lineHeight * g.rows - 1);
    const int y = std::clamp(point.y - t.top, 0, yMax);
    x = std::clamp(x, g.hexX, g.hexX + g.hexWidth - 5) - g.hexX;
    const uint64_t row = uint64_t(y / g.lineHeight);
    const int c = x / g.charWidth;
    uint64_t byte = (uint64_t(topRow) + row) * g.rowBytes + uint64_t(c / 3);
    // Cell 0 of a byte is its high digit; its low digit and the blank after it both give the low
    // digit.
    HexPos pos{0, c % 3 == 0};
    if (byte >= length) {
        byte = length > 0 ? length - 1 : 0;
        pos.high = false;
    }
    pos.offset = uint32_t(byte);
    return pos;
}

ScrollTarget EnsureVisibleIn(const HexGeometry& g, uint32_t topRow, uint32_t horzScroll, uint32_t first, uint32_t last) {
    ScrollTarget target;
    const uint64_t rb = g.rowBytes;
    const uint64_t page = uint64_t(g.fullRows) * rb;
    const uint64_t top = uint64_t(topRow) * rb;
    const uint64_t end = top + page;  // first byte after the whole rows
    const uint64_t span = uint64_t(last) - first;
    std::optional<uint64_t> row;
    // E.g. with 16 bytes a row and 10 whole rows, a page is 160 bytes, and last 500 gives row 22,
    // putting byte 500 in row 31, the bottom whole row.
    auto rowShowingLastAtBottom = [&] { return (uint64_t(last) + rb > page ? uint64_t(last) + rb - page : 0) / rb; };
    if (first <= top && last >= end) {
        // The range covers the whole view already.
    } else if (span > page) {
        // A range longer than a page shows its start when the view lies above it, else its end.
        row = top < first ? first / rb : rowShowingLastAtBottom();
    } else if (top > first) {
        row = first / rb;
    } else if (last >= end) {
        // The byte at end sits in the partly shown (or hidden) row below: it needs the scroll too.
        row = rowShowingLastAtBottom();
    }
    if (row) target.topRow = uint32_t(std::min<uint64_t>(*row, g.maxTopRow));

    const ui::Rect& t = g.textRect;
    const int base = t.left + g.hexX - int(horzScroll);
    int x1 = base + 3 * int(first % rb) * g.charWidth;
    int x2 = base + (3 * int(last % rb) + 2) * g.charWidth;
    // Only columns count horizontally; a range that wraps to a later row can end left of where it
    // starts.
    if (x1 > x2) std::swap(x1, x2);
    std::optional<int64_t> horz;
    if (x1 < t.left && x2 < t.right)
        horz = int64_t(horzScroll) - (t.left - x1);
    else if (x1 > t.left && x2 > t.right)
        horz = int64_t(horzScroll) + (x2 - t.right);  // just enough to show the last digit
    if (horz) target.horzScroll = uint32_t(std::clamp<int64_t>(*horz, 0, g.maxHorzScroll));
    return target;
}

RowSpan RowsToPaint(const HexGeometry& g, uint32_t topRow, uint32_t length, const ui::Rect& paintRect) {
    RowSpan span;
    const uint64_t firstByte = uint64_t(topRow) * g.rowBytes;
    if (length == 0 || firstByte >= length || g.rows <= 0) return span;
    const uint64_t dataRows = (uint64_t(length) - firstByte + g.rowBytes - 1) / g.rowBytes;
    const int last = int(std::min<uint64_t>(uint64_t(g.rows), dataRows));
    const int top = g.textRect.top;
    // E.g. with textRect.top 5, lineHeight 16 and painting from 30 to 70, rows 1 up to but not
    // including 5 are painted, the end rounded up.
    span.begin = std::clamp((paintRect.top - top) / g.lineHeight, 0, last);
    span.end = std::clamp((paintRect.bottom - top + g.lineHeight - 1) / g.lineHeight, span.begin, last);
    return span;
}

}  // namespace hexview
