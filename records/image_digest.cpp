/*
 * Formats the platform Sha256 digest as 64 lower-case hex digits, high nibble first; an empty
 * string means the digest failed.
 */
#include "records/image_digest.h"

#include "records/system_parts.h"

namespace records {

std::string Sha256Hex(std::span<const uint8_t> bytes) {
    uint8_t digest[32];
    if (!Sha256(bytes, digest)) return {};
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : digest) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

}  // namespace records
