// The hex view's geometry: from window size and font to rows and columns, and
// between byte offsets, rows, columns and pixels. No window involved.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/types.h"

namespace hexview {

inline constexpr uint32_t kNone = 0xFFFFFFFFu;  // no byte: an absent selection end

struct LayoutInput {
    ui::Size client;
    int charWidth = 0;   // advance of '0'
    int lineHeight = 0;  // height of "0"
    uint32_t addressDigits = 8;
    bool showAddress = false;
    bool showChars = false;
    bool autoRowBytes = false;
    uint32_t bytesPerRow = 16;
    uint32_t length = 0;
};

// The fields the layout computes. Column x positions are relative to textRect.
struct HexGeometry {
    int fullRows = 0;       // rows wholly visible
    int lastRowHeight = 0;  // visible height of the last row
    int rows = 0;           // rows at least partly visible
    int lineHeight = 0;
    int charWidth = 0;
    uint32_t rowBytes = 0;
    int hexX = 0, hexWidth = 0;
    int charColX = 0, charColWidth = 0;
    int addrX = 0, addrWidth = 0;
    ui::Rect textRect;
    int contentWidth = 0;
    uint32_t maxTopRow = 0;
    uint32_t maxHorzScroll = 0;
};

HexGeometry CalcGeometry(const LayoutInput& in);

// Where the caret goes for a byte and digit; invisible when the byte's row is
// not shown, the window has no focus, or the digit lies beside the text area.
struct CaretPlacement {
    bool visible = false;
    ui::Rect rect;  // one character wide, the row's height
};
CaretPlacement PlaceCaretIn(const HexGeometry& g, uint32_t topRow, uint32_t horzScroll, uint32_t offset, bool high,
                            bool focus);

// The caret position nearest to a point of the client area.
struct HexPos {
    uint32_t offset = 0;
    bool high = true;
    friend bool operator==(const HexPos&, const HexPos&) = default;
};
HexPos HitTestIn(const HexGeometry& g, uint32_t topRow, uint32_t horzScroll, uint32_t length, ui::Point point);

// The scrolling that brings bytes first..last into view; empty members mean no change.
struct ScrollTarget {
    std::optional<uint32_t> topRow;
    std::optional<uint32_t> horzScroll;
};
ScrollTarget EnsureVisibleIn(const HexGeometry& g, uint32_t topRow, uint32_t horzScroll, uint32_t first, uint32_t last);

// Rows (counted from topRow) that hold data and touch the paint rectangle: [begin, end).
struct RowSpan {
    int begin = 0;
    int end = 0;
};
RowSpan RowsToPaint(const HexGeometry& g, uint32_t topRow, uint32_t length, const ui::Rect& paintRect);

}  // namespace hexview
