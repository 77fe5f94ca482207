// Ed25519 keys and the recipe's signature. A key pair is two text files: the
// public one ("kelpie-ed25519 HEX NAME"), which stations trust by keeping a
// copy, and the secret one, which stays with the engineer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "recipes/recipe.h"

namespace recipes {

using PublicKey = std::array<uint8_t, 32>;
using SecretKey = std::array<uint8_t, 64>;

// False only when the system's random source fails.
bool MakeKeyPair(PublicKey& publicKey, SecretKey& secretKey);

std::string PublicKeyText(const PublicKey& key, const std::string& name);
std::string SecretKeyText(const SecretKey& key, const std::string& name);
// A key file's text; false with the reason when it is not one.
bool ReadPublicKey(const std::string& text, PublicKey& key, std::string& error);
bool ReadSecretKey(const std::string& text, SecretKey& key, std::string& error);

// What people compare by eye: the first 16 hex digits of the public key.
std::string KeyFingerprint(const std::string& publicKeyHex);

// Signs the canonical form; the recipe then carries the signature and the public key.
void SignRecipe(Recipe& recipe, const SecretKey& key);

// Whether the recipe's signature is that of its public key over its contents.
bool SignatureHolds(const Recipe& recipe);

}  // namespace recipes
