/*
 * Makes and reads Ed25519 key files and signs and checks recipes through libsodium. A key file is
 * one line: a tag, the key in hex, then a name. ReadKey checks the tag and the hex length. Reading
 * a secret key also rebuilds its public half from the seed, to catch a damaged file. SignRecipe
 * signs a tagged canonical text and stores the public key beside the signature. SignatureHolds
 * rebuilds the same text and checks it against that embedded key.
 */
#include "recipes/recipe_keys.h"

#include <sodium.h>

#include <sstream>

#include "recipes/sha256.h"

namespace recipes {
namespace {

constexpr const char* kPublicTag = "kelpie-ed25519";
constexpr const char* kSecretTag = "kelpie-ed25519-secret";

// What is signed: the canonical form after a tag of its own, so that a
// signature over a recipe means nothing for any other text.
std::string SignedText(const Recipe& recipe) { return "kelpie recipe\n" + CanonicalText(recipe); }

// The span's size tells which kind of key is wanted: 32 bytes is public and 64 secret, so a file
// of the other kind gets a hint. Only the first two words are read, and the name after them is
// ignored.
bool ReadKey(const std::string& text, const char* tag, std::span<uint8_t> key, std::string& error) {
    std::istringstream in(text);
    std::string word, hex;
    in >> word >> hex;
    if (word != tag) {
        error = std::string("not a ") + (key.size() == 32 ? "public" : "secret") + " key file (it begins with \"" +
                tag + "\")";
        if (word == kSecretTag && key.size() == 32) error += "; this is the secret key";
        if (word == kPublicTag && key.size() == 64) error += "; this is the public key";
        return false;
    }
    if (!FromHex(hex, key)) {
        error = std::string("the key in the file is not ") + std::to_string(key.size() * 2) + " hex digits";
        return false;
    }
    return true;
}

}  // namespace

bool MakeKeyPair(PublicKey& publicKey, SecretKey& secretKey) {
    if (sodium_init() < 0) return false;
    return crypto_sign_keypair(publicKey.data(), secretKey.data()) == 0;
}

std::string PublicKeyText(const PublicKey& key, const std::string& name) {
    return std::string(kPublicTag) + " " + ToHex(key) + " " + name + "\n";
}

std::string SecretKeyText(const SecretKey& key, const std::string& name) {
    return std::string(kSecretTag) + " " + ToHex(key) + " " + name + "\n";
}

bool ReadPublicKey(const std::string& text, PublicKey& key, std::string& error) {
    return ReadKey(text, kPublicTag, key, error);
}

bool ReadSecretKey(const std::string& text, SecretKey& key, std::string& error) {
    if (!ReadKey(text, kSecretTag, key, error)) return false;
    // The second half of libsodium's secret key is the public key; one typed
    // or copied wrong would sign recipes no station can check.
    if (sodium_init() < 0) {
        error = "the cryptographic library did not start";
        return false;
    }
    uint8_t seed[crypto_sign_SEEDBYTES];
    PublicKey derived;
    SecretKey again;
    // The seed rebuilds the whole pair, and its public key must equal the file's second half. The
    // scratch seed and secret are wiped afterwards, so no extra copy of the secret stays in
    // memory.
    crypto_sign_ed25519_sk_to_seed(seed, key.data());
    crypto_sign_seed_keypair(derived.data(), again.data(), seed);
    sodium_memzero(seed, sizeof seed);
    sodium_memzero(again.data(), again.size());
    // sodium_memcmp takes the same time whatever bytes differ.
    if (sodium_memcmp(derived.data(), key.data() + 32, 32) != 0) {
        error = "the secret key file is damaged (its halves do not belong together)";
        return false;
    }
    return true;
}

std::string KeyFingerprint(const std::string& publicKeyHex) { return publicKeyHex.substr(0, 16); }

void SignRecipe(Recipe& recipe, const SecretKey& key) {
    if (sodium_init() < 0) return;
    const std::string text = SignedText(recipe);
    uint8_t signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const uint8_t*>(text.data()), text.size(), key.data());
    // Bytes 32 to 63 of the secret key are its public key, so the recipe carries the key a station
    // compares with its trusted copy.
    recipe.signature = RecipeSignature{ToHex({key.data() + 32, 32}), ToHex(signature)};
}

bool SignatureHolds(const Recipe& recipe) {
    if (!recipe.signature || sodium_init() < 0) return false;
    PublicKey key;
    uint8_t signature[crypto_sign_BYTES];
    // Hex of the wrong length or with a non-hex digit fails here, before any verification.
    if (!FromHex(recipe.signature->publicKey, key) || !FromHex(recipe.signature->ed25519, signature)) return false;
    const std::string text = SignedText(recipe);
    return crypto_sign_verify_detached(signature, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                       key.data()) == 0;
}

}  // namespace recipes
