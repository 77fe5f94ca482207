// SHA-256 through libsodium, the same on every system.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace recipes {

std::string Sha256Hex(std::span<const uint8_t> bytes);
// The file's digest, or empty with the reason in `error`.
std::string FileSha256(const std::string& path, std::string& error);

std::string ToHex(std::span<const uint8_t> bytes);
// False when `text` is not 2*size hex digits.
bool FromHex(const std::string& text, std::span<uint8_t> out);

}  // namespace recipes
