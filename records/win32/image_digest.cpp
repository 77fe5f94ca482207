/*
 * Computes the SHA-256 of a byte span with the system's CNG provider, feeding the bytes in pieces
 * and closing every handle it opened. It returns false when any step fails, and the digest is then
 * not to be used.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>

#include "records/system_parts.h"

namespace records {

bool Sha256(std::span<const uint8_t> bytes, uint8_t (&digest)[32]) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0) return false;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool done = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) >= 0;
    // BCryptHashData takes at most 4 GiB a call.
    for (size_t at = 0; done && at < bytes.size();) {
        // Pieces of at most 1 GiB keep each length within a ULONG. An empty span skips the loop,
        // so the digest is that of no bytes.
        const ULONG chunk = ULONG(std::min<size_t>(bytes.size() - at, 1u << 30));
        done = BCryptHashData(hash, const_cast<PUCHAR>(bytes.data() + at), chunk, 0) >= 0;
        at += chunk;
    }
    // Finishing is tried only when every earlier step succeeded, but the handles below are
    // released either way.
    done = done && BCryptFinishHash(hash, digest, sizeof digest, 0) >= 0;
    if (hash) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return done;
}

}  // namespace records
