// SHA-256 through libsodium, the same on every system.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace recipes {

std::string Sha256Hex(std::span<const uint8_t> bytes);
// The file's digest, or empty with the reason in `error`. Only a regular
// file of at most maxBytes is read: a pipe, a device or a link to one could
// be read forever.
std::string FileSha256(const std::string& path, std::string& error, uint64_t maxBytes);

std::string ToHex(std::span<const uint8_t> bytes);
// False when `text` is not 2*size hex digits.
bool FromHex(const std::string& text, std::span<uint8_t> out);

}  // namespace recipes
