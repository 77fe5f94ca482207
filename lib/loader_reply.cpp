#include "lib/loader_reply.h"

namespace kelpie {
namespace {

constexpr uint8_t kReplyStart = 0x53;  // 'S'

}  // namespace

uint8_t LoaderChecksum(const uint8_t* bytes, uint32_t count) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) sum += bytes[i];
    return uint8_t(sum);
}

bool LoaderCheckReply(const uint8_t* bytes, uint32_t length) {
    // The length field has 16 bits: a longer reply cannot be one frame, however its low bits read.
    if (length < 4 || length > 0xFFFF) return false;
    return bytes[0] == kReplyStart && bytes[1] == uint8_t(length >> 8) && bytes[2] == uint8_t(length) &&
           bytes[length - 1] == LoaderChecksum(bytes, length - 1);
}

}  // namespace kelpie
