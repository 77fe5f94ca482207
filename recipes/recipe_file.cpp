#include "recipes/recipe_file.h"

#include <filesystem>

#include "platform/file_mode.h"
#include "platform/file_replace.h"
#include "platform/utf.h"
#include "recipes/recipe_keys.h"
#include "recipes/sha256.h"

namespace recipes {
namespace {

std::filesystem::path PathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

bool LoadRecipeFile(const std::string& path, Recipe& recipe, std::string& error) {
    // Asked before opening: a pipe would wait for a writer, a device never end.
    std::error_code ec;
    const auto status = std::filesystem::status(PathOf(path), ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = path + ": not a regular file";
        return false;
    }
    if (const uintmax_t size = std::filesystem::file_size(PathOf(path), ec); !ec && size > kRecipeFileBound) {
        error = path + ": " + std::to_string(size) + " bytes, larger than a recipe can be (" +
                std::to_string(kRecipeFileBound) + ")";
        return false;
    }
    std::string text;
    bool missing = false;
    if (!platform::ReadWholeFile(path, text, &missing)) {
        error = path + ": " + (missing ? "no such file" : "the file could not be read");
        return false;
    }
    if (!ReadRecipe(text, recipe, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool SaveRecipeFile(const std::string& path, const Recipe& recipe, std::string& error) {
    if (platform::ReplaceFileContent(path, RecipeText(recipe))) return true;
    error = path + ": the recipe could not be written";
    return false;
}

std::string ImagePath(const std::string& recipePath, const RecipeImage& image) {
    const std::filesystem::path file = PathOf(image.file);
    if (file.is_absolute()) return image.file;
    return Utf8Of((PathOf(recipePath).parent_path() / file).lexically_normal());
}

std::string ImageNameFor(const std::string& imagePath, const std::string& recipePath) {
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(PathOf(imagePath), ec).lexically_normal();
    const std::filesystem::path folder = std::filesystem::absolute(PathOf(recipePath), ec).parent_path();
    if (ec) return imagePath;
    const std::filesystem::path relative = file.lexically_relative(folder.lexically_normal());
    const std::u8string text = (relative.empty() || *relative.begin() == ".." ? file : relative).generic_u8string();
    return std::string(text.begin(), text.end());
}

std::vector<std::string> ImageProblems(const std::string& recipePath, const Recipe& recipe, uint64_t maxFileBytes) {
    std::vector<std::string> problems;
    for (const RecipeImage& image : recipe.images) {
        const std::string path = ImagePath(recipePath, image);
        std::string error;
        const std::string digest = FileSha256(path, error, maxFileBytes);
        if (digest.empty())
            problems.push_back("image " + image.file + " cannot be used: " + error);
        else if (digest != image.sha256)
            problems.push_back("image " + path + " is not the file of the recipe: its SHA-256 is " + digest +
                               ", the recipe's " + image.sha256);
    }
    return problems;
}

std::vector<TrustedKey> ReadTrustedKeys(const std::vector<std::string>& folders) {
    std::vector<TrustedKey> keys;
    for (const std::string& folder : folders) {
        const std::string openFolder = platform::WritableByOthers(folder);
        std::error_code ec;
        for (std::filesystem::directory_iterator it(PathOf(folder), ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() != ".pub") continue;
            const std::string file = Utf8Of(it->path());
            std::error_code kind;
            if (!std::filesystem::is_regular_file(it->path(), kind)) continue;
            std::string text, error;
            PublicKey key;
            bool missing = false;
            if (!platform::ReadWholeFile(file, text, &missing) || !ReadPublicKey(text, key, error)) continue;
            std::string refused;
            if (!openFolder.empty()) refused = "its folder " + folder + " is open to others (" + openFolder + ")";
            else if (const std::string open = platform::WritableByOthers(file); !open.empty())
                refused = "the key file is open to others (" + open + ")";
            keys.push_back({ToHex(key), file, refused});
        }
    }
    return keys;
}

Trust CheckTrust(const Recipe& recipe, const std::vector<std::string>& trustedFolders, bool acceptUnsigned) {
    Trust trust;
    if (!recipe.signature) {
        trust.unsigned_ = true;
        if (!acceptUnsigned) trust.problem = "the recipe is not signed, and this station takes signed recipes only";
        return trust;
    }
    if (!SignatureHolds(recipe)) {
        trust.problem = "the recipe's signature does not hold: the recipe was changed after it was signed";
        return trust;
    }
    for (const TrustedKey& key : ReadTrustedKeys(trustedFolders)) {
        if (key.publicKey != recipe.signature->publicKey) continue;
        if (!key.refused.empty()) {
            trust.problem = "the recipe is signed by key " + KeyFingerprint(recipe.signature->publicKey) + " from " +
                            key.file + ", which this station does not trust: " + key.refused +
                            "; only a key that no one else may change is trusted";
            return trust;
        }
        trust.signedByTrusted = true;
        trust.signer = key.file;
        return trust;
    }
    std::string folders;
    for (const std::string& f : trustedFolders) folders += (folders.empty() ? "" : ", ") + f;
    trust.problem = "the recipe is signed by key " + KeyFingerprint(recipe.signature->publicKey) +
                    ", which this station does not trust (its trusted keys are the .pub files in " + folders + ")";
    return trust;
}

}  // namespace recipes
