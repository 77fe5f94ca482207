/*
 * Converts bytes to and from hex and takes SHA-256 digests through libsodium, of a byte span or of
 * a file. FileSha256 checks the path's type and size before opening it. It then hashes the file in
 * 64 KiB pieces with the incremental state and stops once more than maxBytes have been read. Every
 * failure returns an empty string with the reason in error.
 */
#include "recipes/sha256.h"

#include <sodium.h>

#include "platform/utf.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace recipes {

std::string ToHex(std::span<const uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High nibble first: the byte 0x3c gives "3c".
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

bool FromHex(const std::string& text, std::span<uint8_t> out) {
    // The length check comes first, so the loop's reads of text[2k+1] stay inside the string; a
    // 32-byte key needs exactly 64 digits.
    if (text.size() != out.size() * 2) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t k = 0; k < out.size(); ++k) {
        const int hi = nibble(text[2 * k]), lo = nibble(text[2 * k + 1]);
        if (hi < 0 || lo < 0) return false;
        out[k] = uint8_t(hi << 4 | lo);
    }
    return true;
}

std::string Sha256Hex(std::span<const uint8_t> bytes) {
    // libsodium picks its fastest code once, in sodium_init; calling it again is harmless.
    if (sodium_init() < 0) return {};
    uint8_t digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, bytes.data(), bytes.size());
    return ToHex(digest);
}

std::string FileSha256(const std::string& path, std::string& error, uint64_t maxBytes) {
    // Asked before the file is opened: opening a pipe waits for a writer.
    std::error_code ec;
    const std::filesystem::path name = platform::PathFromUtf8(path);
    const auto status = std::filesystem::status(name, ec);
    // A missing file is not an error here; the open below then reports it through errno.
    if (ec && status.type() != std::filesystem::file_type::not_found) {
        error = path + ": " + ec.message();
        return {};
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = path + ": not a regular file";
        return {};
    }
    if (std::filesystem::exists(status)) {
        // A size that cannot be read is let through, because the read loop still stops at
        // maxBytes.
        if (const uintmax_t size = std::filesystem::file_size(name, ec); !ec && size > maxBytes) {
            error = path + ": " + std::to_string(size) + " bytes, more than an image of this part can be (" +
                    std::to_string(maxBytes) + ")";
            return {};
        }
    }
    // Binary mode: Windows must not turn the file's line ends.
    FILE* file = platform::OpenFileUtf8(path, "rb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return {};
    }
    if (sodium_init() < 0) {
        error = "the cryptographic library did not start";
        std::fclose(file);
        return {};
    }
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::vector<uint8_t> buffer(1 << 16);
    size_t got = 0;
    uint64_t total = 0;
    // A file that grows while it is read stops at the bound all the same.
    while (total <= maxBytes && (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        crypto_hash_sha256_update(&state, buffer.data(), got);
        total += got;
    }
    if (total > maxBytes) {
        std::fclose(file);
        error = path + ": more bytes than an image of this part can be (" + std::to_string(maxBytes) + ")";
        return {};
    }
    // A zero from fread means either end of file or an error, and ferror tells the two apart.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = path + ": the file could not be read";
        return {};
    }
    uint8_t digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    return ToHex(digest);
}

}  // namespace recipes
