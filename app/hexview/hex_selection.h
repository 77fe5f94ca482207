// The selection of the hex view: an inclusive byte range with the end it was
// started from (anchor) and the end that moves (active).
#pragma once

#include <cstdint>
#include <optional>

#include "app/hexview/hex_geometry.h"

namespace hexview {

struct HexSelection {
    uint32_t selStart = kNone;
    uint32_t selEnd = kNone;
    uint32_t selAnchor = kNone;
    uint32_t selActive = kNone;

    bool Has() const { return selStart != kNone && selEnd != kNone; }
    bool Is(uint32_t first, uint32_t last) const { return selStart == first && selEnd == last; }
    void Clear() { selStart = selEnd = selAnchor = selActive = kNone; }
    // Moves the active end; the range spans anchor and pos whichever comes first.
    void ExtendTo(uint32_t pos);
};

// The selected characters of one row of the hex column, as [first, end) character
// indexes: from the high digit of the first selected byte of the row to the low
// digit of the last, blanks between included. None when the row has none.
struct CharSpan {
    int first = 0;
    int end = 0;
    friend bool operator==(const CharSpan&, const CharSpan&) = default;
};
std::optional<CharSpan> SelectedCharsInRow(uint32_t rowFirstByte, uint32_t rowByteCount, uint32_t selStart,
                                           uint32_t selEnd);

}  // namespace hexview
