// Option words of a part and the option flags the window shows for them.
#pragma once

#include <cstdint>

#include "lib/part_catalogue.h"

namespace kelpie {

// Option word i of the part's default text; 0 when the part or the word does not exist.
uint32_t ParseDefaultWord(int32_t partIndex, uint32_t i);

// Sets the 8 option flags (1 = option on) from the part's option words.
void DecodeOptions(int32_t partIndex, const uint32_t words[kMaxOptionWords], int32_t flags[kOptionSlots]);

// Fills the part's option words from its defaults and the 8 option flags.
void EncodeOptions(int32_t partIndex, const int32_t flags[kOptionSlots], uint32_t words[kMaxOptionWords]);

}  // namespace kelpie
