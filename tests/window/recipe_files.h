// Recipes for the suites, made as an engineer makes them: image files in a
// folder, the recipe beside them naming each with its SHA-256, signed with a
// key pair made here. A station trusts the key once its public half is in
// "trusted" beside the station's Setting.ini.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "recipes/recipe.h"
#include "recipes/recipe_file.h"
#include "recipes/recipe_keys.h"
#include "recipes/sha256.h"
#include "support/pattern.h"
#include "support/temp_dir.h"

namespace recipetest {

// An Intel HEX file of `bytes` from `address` on (below 64 KiB), 16 bytes a record.
inline std::string IntelHex(uint16_t address, const std::vector<uint8_t>& bytes) {
    std::string text;
    char line[64];
    for (size_t at = 0; at < bytes.size(); at += 16) {
        const size_t count = std::min<size_t>(16, bytes.size() - at);
        const uint16_t where = uint16_t(address + at);
        uint8_t sum = uint8_t(count + (where >> 8) + (where & 0xFF));
        std::snprintf(line, sizeof line, ":%02X%04X00", unsigned(count), unsigned(where));
        text += line;
        for (size_t i = 0; i < count; ++i) {
            std::snprintf(line, sizeof line, "%02X", unsigned(bytes[at + i]));
            text += line;
            sum = uint8_t(sum + bytes[at + i]);
        }
        std::snprintf(line, sizeof line, "%02X\r\n", unsigned(uint8_t(-sum)));
        text += line;
    }
    return text + ":00000001FF\r\n";
}

class RecipeFiles {
public:
    // Files go into `folder`.
    explicit RecipeFiles(std::filesystem::path folder) : folder_(std::move(folder)) {
        EXPECT_TRUE(recipes::MakeKeyPair(public_, secret_));
    }

    std::string File(const std::string& name) const { return (folder_ / name).string(); }

    // An image file in the folder, and the recipe's entry for it.
    recipes::RecipeImage Image(const std::string& name, const std::string& content, const std::string& at) {
        testsupport::WriteFile(File(name), content);
        std::string error;
        return {name, at, recipes::FileSha256(File(name), error, content.size())};
    }

    // The public key into "trusted" in the folder of a station's Setting.ini.
    void TrustIn(const std::filesystem::path& settingsFolder) const {
        std::filesystem::create_directories(settingsFolder / "trusted");
        testsupport::WriteFile((settingsFolder / "trusted" / "line-engineer.pub").string(),
                               recipes::PublicKeyText(public_, "line-engineer"));
    }

    // The recipe, signed with this key pair unless told not to, into the
    // folder as `name`; its path.
    std::string Write(recipes::Recipe recipe, const std::string& name, bool sign = true) const {
        if (sign) recipes::SignRecipe(recipe, secret_);
        std::string error;
        EXPECT_TRUE(recipes::SaveRecipeFile(File(name), recipe, error)) << error;
        return File(name);
    }

    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    recipes::PublicKey public_{};
    recipes::SecretKey secret_{};
};

// What the line's recipe programs: an application at 0 and a block of data
// in a HEX file at the data area's own address (RZ-510's 0x7000).
inline std::vector<uint8_t> Application() { return testsupport::Pattern(5000, 3); }
inline std::vector<uint8_t> DataBlock() { return testsupport::Pattern(32, 90); }

// RZ-510 through its RAM loader, its watchdog option off and nRST_STOP on,
// the lock question answered No.
inline recipes::Recipe LineRecipe(RecipeFiles& files) {
    const std::vector<uint8_t> app = Application();
    recipes::Recipe r;
    r.name = "line-510";
    r.version = "2.1";
    r.part = "RZ-510";
    r.images = {files.Image("app.bin", std::string(app.begin(), app.end()), "0x0"),
                files.Image("data.hex", IntelHex(0x7000, DataBlock()), "own")};
    r.options = {{"WDG_SW", false}, {"nRST_STOP", true}};
    r.baudRate = 115200;
    r.checkRate = 115200;
    r.lock = false;
    return r;
}

// The code buffer LineRecipe makes: the application, blank flash, the data.
inline std::vector<uint8_t> LineImage() {
    std::vector<uint8_t> bytes(0x7000 + DataBlock().size(), 0xFF);
    const std::vector<uint8_t> app = Application(), data = DataBlock();
    std::copy(app.begin(), app.end(), bytes.begin());
    std::copy(data.begin(), data.end(), bytes.begin() + 0x7000);
    return bytes;
}

}  // namespace recipetest
