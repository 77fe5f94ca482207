// What the window makes of a recipe file before anything on screen changes:
// every check a station owes the engineer (the file reads, who signed it,
// the part, its options and rates, the images and where they go), and, when
// all of them pass, what the window is to be set to, the code buffer
// included. A refusal is one sentence in the window's language.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "host/image/code_buffer.h"
#include "kelpie_api.h"
#include "recipes/recipe.h"

namespace kelpie {

struct RecipeStation {
    std::span<const PartInfo> parts;  // the window's part table
    bool adapterPort = false;         // the chosen port is a VB40 or VB60
    std::string settingsPath;         // the trusted keys are beside it, and its [Recipe] says whether unsigned ones run
    bool acceptUnsigned = true;
    int32_t language = 0;
};

struct RecipePlan {
    recipes::Recipe recipe;
    std::string path;
    std::string hash;    // of the canonical form, for the records
    std::string signer;  // the trusted key's file; empty for an unsigned recipe
    int32_t partIndex = -1;
    int32_t options[8] = {};
    uint8_t modeFlags = 0;
    int baudEntry = 0;   // in the lists the window offers the part on the chosen port
    int checkEntry = 0;
    CodeBuffer images;   // the recipe's images in order, each where it goes
};

// The plan, or none with the reason in `why`.
std::optional<RecipePlan> PlanRecipe(const std::string& path, const RecipeStation& station, std::u16string& why);

// The images into `buffer` as the recipe places them, the first clearing it;
// false with the reason in `why` (without the recipe's name).
// An ELF file's segments go to their own addresses, counted from flashBase.
bool LoadRecipeImages(const std::string& recipePath, const recipes::Recipe& recipe, uint32_t flashSize,
                      uint32_t flashBase, int32_t language, CodeBuffer& buffer, std::u16string& why);

}  // namespace kelpie
