// Any bytes as a recipe: refused with a reason, or read into a recipe that
// writes back and reads again to the same canonical form.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "recipes/recipe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    recipes::Recipe recipe;
    std::string error;
    if (!recipes::ReadRecipe(text, recipe, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    recipes::Recipe again;
    if (!recipes::ReadRecipe(recipes::RecipeText(recipe), again, error)) std::abort();
    if (recipes::CanonicalText(again) != recipes::CanonicalText(recipe)) std::abort();
    return 0;
}
