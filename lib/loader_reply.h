// The loader's reply frames, checked apart from any link: 'S', the total length
// (most significant byte first), the content, an 8-bit sum of all before it.
#pragma once

#include <cstdint>

namespace kelpie {

// Low 8 bits of the sum of the first count bytes.
uint8_t LoaderChecksum(const uint8_t* bytes, uint32_t count);
// True for an 'S' frame of exactly the expected length with a good sum.
bool LoaderCheckReply(const uint8_t* bytes, uint32_t length);

}  // namespace kelpie
