// A recipe as kelpie's job: its decisions turned into update's options, the
// station's own options checked against them, and the recipe checked (its
// images, its signature, the station's trust) before any board is touched.
#pragma once

#include <string>
#include <vector>

#include "recipes/recipe.h"
#include "tools/cli/options/catalogue.h"
#include "tools/cli/options/job_options.h"

namespace cli {

// The options that say the same as the recipe, images placed as written
// there; `recipePath` places relative image names.
std::vector<std::string> RecipeArguments(const recipes::Recipe& recipe, const std::string& recipePath);

// A recipe of what `options` (of recipe make) decide, the images' digests
// taken from the files now; image names relative to the recipe's folder
// where they can be. False with the reason when a file cannot be read.
bool RecipeFromOptions(const JobOptions& options, const std::string& recipePath, recipes::Recipe& recipe,
                       std::string& error);

// What the run tells of the recipe it runs, in records and results.
struct RecipeRun {
    std::string name;
    std::string version;
    std::string sha256;
    bool signedByTrusted = false;
    std::string signer;  // the trusted key's file
};

enum class RecipeRefusal { None, Usage, Recipe };

// update --recipe FILE: `options` as the recipe and the rest of the line
// make them. Usage when the line contradicts the recipe; Recipe when the
// recipe itself is refused (it cannot be read, an image differs, the
// signature or the key does not hold, it is of a newer format).
RecipeRefusal OptionsFromRecipe(const std::vector<std::string>& args, const Catalogue& catalogue,
                                JobOptions& options, RecipeRun& run, std::string& error);

}  // namespace cli
