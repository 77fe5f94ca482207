/*
 * SHA-256 through OpenSSL's EVP_Digest; true only when it succeeds and writes exactly 32 bytes.
 */
#include <openssl/evp.h>

#include "records/system_parts.h"

namespace records {

bool Sha256(std::span<const uint8_t> bytes, uint8_t (&digest)[32]) {
    unsigned int length = 0;
    return EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) == 1 && length == 32;
}

}  // namespace records
