// libFuzzer target for the loader's reply check. The first three bytes give the
// length the request expects (up to 0x1FFFF, so lengths beyond 16 bits are
// reached with small inputs); the rest is what the link read, cut or padded
// with zeros to that length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/loader_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint32_t length = (uint32_t{data[0]} << 16 | uint32_t{data[1]} << 8 | data[2]) & 0x1FFFF;
    std::vector<uint8_t> reply(data + 3, data + size);
    reply.resize(length);
    reply.shrink_to_fit();  // the sanitizer sees any read past the reply

    const bool accepted = kelpie::LoaderCheckReply(reply.data(), length);

    // The frame's rules: 'S', a 16-bit length equal to the reply's, content, a sum.
    bool sound = length >= 4 && length <= 0xFFFF && reply[0] == 'S' && (reply[1] << 8 | reply[2]) == int(length);
    if (sound) {
        uint8_t sum = 0;
        for (uint32_t i = 0; i + 1 < length; ++i) sum = uint8_t(sum + reply[i]);
        sound = reply[length - 1] == sum && kelpie::LoaderChecksum(reply.data(), length - 1) == sum;
    }
    if (accepted != sound) __builtin_trap();
    return 0;
}
