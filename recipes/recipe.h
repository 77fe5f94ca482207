// A recipe: what the engineer decided for one product, in one text file the
// operator can only start. The images are named with their SHA-256, so the
// station can tell whether the files beside it are still the ones decided
// on; a signature over the canonical form says who decided.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace recipes {

// The format this Kelpie writes and the newest it reads.
inline constexpr int kFormat = 1;

struct RecipeImage {
    std::string file;    // as written in the recipe: relative to the recipe's folder, or absolute
    std::string at;      // "0x..." placement in the code buffer, or "own" (an Intel HEX file's addresses)
    std::string sha256;  // of the file's bytes, lower-case hex
};

struct RecipeSerial {
    std::string format;   // as kelpie takes it: u32le, u32be, ascii:N, hex:N
    std::string address;  // "0x..." offset in the code buffer
    uint64_t first = 0;
    uint64_t step = 1;
    bool overwrite = false;  // the image's bytes there may be replaced
};

struct RecipeSignature {
    std::string publicKey;  // Ed25519, hex
    std::string ed25519;    // the signature of the canonical form, hex
};

struct Recipe {
    int format = kFormat;
    std::string name;
    std::string version;
    std::string part;
    std::vector<RecipeImage> images;
    std::map<std::string, bool> options;  // the part's option flags by name
    bool eraseByFileSize = false;
    bool externalRstnColdReset = false;
    int32_t baudRate = 115200;  // 0: auto
    int32_t checkRate = 115200;
    bool verify = true;
    bool skipBlank = true;   // blocks all 0xFF where the job erased are left out
    bool allowOverlap = false;
    bool lock = false;
    std::optional<RecipeSerial> serial;
    std::string log;  // a file or a server URL without a password; empty: the station's own
    std::optional<RecipeSignature> signature;
};

// The recipe in `text`, or false with the reason in `error`. Unknown members
// are refused: a recipe means exactly what it says.
bool ReadRecipe(const std::string& text, Recipe& recipe, std::string& error);

// The recipe as people read it: indented, members in a fixed order.
std::string RecipeText(const Recipe& recipe);

// What is signed and hashed: every member but the signature, keys sorted, no
// spaces. Layout and the signature do not change it.
std::string CanonicalText(const Recipe& recipe);

// The SHA-256 of the canonical form, lower-case hex: the recipe's identity in records.
std::string RecipeHash(const Recipe& recipe);

// Whether a log target carries a password ("postgresql://user:secret@host/db"
// or "password=" among its parameters).
bool LogTargetHasPassword(const std::string& target);

}  // namespace recipes
