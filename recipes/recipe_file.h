// A recipe on disk and what a station checks of it before a board is
// touched: that its images are still the files decided on, and who signed it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recipes/recipe.h"

namespace recipes {

// A recipe names its images and settings: a few KiB. Anything far larger is
// not one, and is refused before it is read.
constexpr uint64_t kRecipeFileBound = 1 << 20;

// Reads and parses the file; false with the reason, which names the file.
bool LoadRecipeFile(const std::string& path, Recipe& recipe, std::string& error);
// Writes the recipe's text, whole or not at all.
bool SaveRecipeFile(const std::string& path, const Recipe& recipe, std::string& error);

// Where an image of the recipe is: relative names are taken from the recipe's folder.
std::string ImagePath(const std::string& recipePath, const RecipeImage& image);
// An image's name as a recipe at `recipePath` keeps it: relative (with "/")
// when the image lies in the recipe's folder or below, so that the folder can
// move as one; else absolute.
std::string ImageNameFor(const std::string& imagePath, const std::string& recipePath);

// The most bytes an image file for a part with this much flash is read for:
// an Intel HEX file of a whole flash is a few times its size, and a file past
// any such size is no image of the part (a device or a runaway file).
constexpr uint64_t ImageFileBound(uint64_t flashBytes) { return 16 * flashBytes + 65536; }

// Each image that is missing, unreadable, no regular file, larger than
// maxFileBytes or not the file decided on, in words.
std::vector<std::string> ImageProblems(const std::string& recipePath, const Recipe& recipe, uint64_t maxFileBytes);

// The public keys a station trusts: every "*.pub" file in its folders that
// only their owner may change. A key in a file or folder others may write to
// could have been put there by anyone: it is listed with the reason, and
// trusted for nothing.
struct TrustedKey {
    std::string publicKey;  // hex
    std::string file;
    std::string refused;    // why it is not trusted; empty when it is
};
std::vector<TrustedKey> ReadTrustedKeys(const std::vector<std::string>& folders);

// What the station makes of the recipe's signature.
struct Trust {
    bool signedByTrusted = false;  // a signature that holds, by a key the station keeps
    bool unsigned_ = false;        // no signature at all
    std::string signer;            // the trusted key's file, when signedByTrusted
    std::string problem;           // why the recipe is refused; empty when it is not
};
Trust CheckTrust(const Recipe& recipe, const std::vector<std::string>& trustedFolders, bool acceptUnsigned);

}  // namespace recipes
