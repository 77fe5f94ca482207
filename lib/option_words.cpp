/*
 * Converts between a part's option words and its per-slot flags. Default words come from the
 * catalogue row's comma-separated hex text. EncodeOptions starts from those defaults and applies
 * the flags; DecodeOptions reads flags back from words. Parts not on the loader path give each
 * slot a masked bit group in one word, where flag 1 means the bits are clear. Loader-path parts
 * use a fixed layout of words 0 and 2.
 */
#include "lib/option_words.h"

#include <string_view>

namespace kelpie {
namespace {

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Leading spaces and tabs are skipped, and parsing stops at the first non-hex character. A "0x"
// prefix is skipped only when a hex digit follows. Shifting a 32-bit value keeps only the last
// eight digits.
uint32_t ReadHex(std::u16string_view piece) {
    size_t i = 0;
    while (i < piece.size() && (piece[i] == u' ' || piece[i] == u'\t')) ++i;
    if (i + 1 < piece.size() && piece[i] == u'0' && (piece[i + 1] == u'x' || piece[i + 1] == u'X') &&
        i + 2 < piece.size() && HexDigit(piece[i + 2]) >= 0)
        i += 2;
    uint32_t value = 0;
    for (; i < piece.size() && HexDigit(piece[i]) >= 0; ++i) value = (value << 4) | uint32_t(HexDigit(piece[i]));
    return value;
}

// Word i as the option rules see it: a missing word reads as 0.
uint32_t WordAt(const PartRecord& row, const uint32_t words[kMaxOptionWords], uint32_t i) {
    return i < row.optionWordCount && i < kMaxOptionWords ? words[i] : 0;
}

}  // namespace

uint32_t ParseDefaultWord(int32_t partIndex, uint32_t i) {
    const PartRecord* row = CatalogueRow(partIndex);
    if (!row || !row->optionDefaults) return 0;
    std::u16string_view text = row->optionDefaults;
    text = text.substr(0, 255);  // the working copy holds at most 255 characters
    uint32_t piece = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t comma = text.find(u',', pos);
        const size_t end = comma == std::u16string_view::npos ? text.size() : comma;
        if (end > pos) {  // empty pieces between commas do not count
            // For "A5,,FF" piece 1 is "FF", because the empty piece is skipped; an index past the
            // last piece gives 0.
            if (piece == i) return ReadHex(text.substr(pos, end - pos));
            ++piece;
        }
        pos = end + 1;
    }
    return 0;
}

void DecodeOptions(int32_t partIndex, const uint32_t words[kMaxOptionWords], int32_t flags[kOptionSlots]) {
    const PartRecord* row = CatalogueRow(partIndex);
    if (!row) {
        for (int k = 0; k < kOptionSlots; ++k) flags[k] = 0;
        return;
    }
    if (row->updatePath != kUpdatePathLoader) {
        for (int k = 0; k < kOptionSlots; ++k) {
            const OptionDescriptor& slot = row->options[k];
            // Flag 1 means every bit of the slot's mask is clear in its word.
            flags[k] = (WordAt(*row, words, slot.wordIndex & 0xFF) & slot.mask) == 0 ? 1 : 0;
        }
        return;
    }
    const uint32_t w0 = WordAt(*row, words, 0);
    const uint32_t w2 = WordAt(*row, words, 2);
    // Locked low half 0x807F ANDed with 0x5AA5 gives 0x0025, so it reads as protected (1); only
    // 0x5AA5 itself reads as 0.
    flags[0] = (w0 & 0x5AA5) != 0x5AA5 ? 1 : 0;
    flags[1] = (w0 >> 16) & 1;
    flags[2] = ((w0 >> 17) & 1) == 0 ? 1 : 0;
    flags[3] = ((w0 >> 21) & 1) == 0 ? 1 : 0;
    flags[4] = (w2 & 0xFF) != 0xFF ? 1 : 0;
    // Slots 5 to 7 have no bits on the loader path and always read 1.
    flags[5] = flags[6] = flags[7] = 1;
}

void EncodeOptions(int32_t partIndex, const int32_t flags[kOptionSlots], uint32_t words[kMaxOptionWords]) {
    const PartRecord* row = CatalogueRow(partIndex);
    if (!row) return;
    const uint32_t count = row->optionWordCount < kMaxOptionWords ? row->optionWordCount : kMaxOptionWords;
    // Words the row lacks are left as the caller had them.
    for (uint32_t i = 0; i < count; ++i) words[i] = ParseDefaultWord(partIndex, i);

    if (row->updatePath != kUpdatePathLoader) {
        for (int k = 0; k < kOptionSlots; ++k) {
            const OptionDescriptor& slot = row->options[k];
            const uint32_t w = slot.wordIndex & 0xFF;
            if (w >= count) continue;  // a part without that word has nothing to change
            // Flag 1 clears the mask bits and any other value sets them, the reverse of
            // DecodeOptions.
            words[w] = flags[k] == 1 ? (words[w] & ~slot.mask) : (words[w] | slot.mask);
        }
        return;
    }
    uint32_t w0 = words[0];
    uint32_t w2 = words[2];
    // The low half takes the locked or unlocked pattern, matching the read-protection rule in
    // DecodeOptions.
    w0 = (w0 & 0xFFFF0000u) | (flags[0] == 1 ? 0x807Fu : 0x5AA5u);
    if (flags[1] == 0) w0 &= ~(1u << 16);
    if (flags[2] == 1) w0 &= ~(1u << 17);
    if (flags[3] == 1) w0 &= ~(1u << 21);
    if (flags[4] == 1) w2 = (w2 & 0xFFFF0000u) | 0xFF00u;
    // Byte 3 becomes the complement of byte 2. Byte 2 at 0xFF gives 0x00; with bit 17 cleared,
    // 0xFD gives 0x02.
    w0 = (w0 & 0x00FFFFFFu) | ((~(w0 >> 16) & 0xFFu) << 24);
    words[0] = w0;
    words[2] = w2;
}

}  // namespace kelpie
