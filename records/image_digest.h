// The SHA-256 of an image, in lower-case hexadecimal, as records keep it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace records {

std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace records
