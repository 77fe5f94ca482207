/*
 * Keeps the selection's two ends in order, and maps a byte selection onto the character positions
 * of one hex row.
 */
#include "app/hexview/hex_selection.h"

#include <algorithm>

namespace hexview {

void HexSelection::ExtendTo(uint32_t pos) {
    selActive = pos;
    // With anchor 10 and pos 4, the range is 4 to 10, and the anchor stays put.
    selStart = std::min(selAnchor, pos);
    selEnd = std::max(selAnchor, pos);
}

std::optional<CharSpan> SelectedCharsInRow(uint32_t rowFirstByte, uint32_t rowByteCount, uint32_t selStart,
                                           uint32_t selEnd) {
    if (selStart == kNone || selEnd == kNone || rowByteCount == 0) return std::nullopt;
    const uint64_t rowLast = uint64_t(rowFirstByte) + rowByteCount - 1;
    if (selEnd < rowFirstByte || selStart > rowLast) return std::nullopt;
    const uint32_t first = std::max(selStart, rowFirstByte) - rowFirstByte;
    const uint32_t last = uint32_t(std::min<uint64_t>(selEnd, rowLast) - rowFirstByte);
    // Byte k of a row starts at character 3k: selected row bytes 2 to 4 give [6, 14), ending after
    // byte 4's low digit at 13.
    return CharSpan{int(3 * first), int(3 * last + 2)};
}

}  // namespace hexview
