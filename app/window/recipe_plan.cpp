#include "app/window/recipe_plan.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "host/image/flash_base.h"
#include "app/window/rate_lists.h"
#include "host/settings/settings_file.h"
#include "host/texts/recipe_window_text.h"
#include "platform/utf.h"
#include "recipes/recipe_file.h"
#include "recipes/recipe_keys.h"
#include "recipes/sha256.h"

namespace kelpie {
namespace {

std::string Utf8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Names as kelpie takes them on its command line: letter case does not count.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::string Joined(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : separator) + item;
    return out;
}

std::vector<std::string> Utf8All(const std::vector<std::u16string>& items) {
    std::vector<std::string> out;
    for (const std::u16string& item : items) out.push_back(Utf8(item));
    return out;
}

// The library names the file first; the window says which file itself.
std::string WithoutPath(const std::string& error, const std::string& path) {
    const std::string prefix = path + ": ";
    return error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
}

std::vector<std::string> OptionNames(const PartInfo& row) {
    std::vector<std::string> names;
    for (const auto& option : row.option)
        if (const std::string name = Utf8(option.optionName); name != "NA") names.push_back(name);
    return names;
}

// The slot of an option, by its whole name or by its first word ("RD_PROT"
// for "RD_PROT (LOCK)"), as the command line takes it; -1 for none.
int OptionSlot(const PartInfo& row, const std::string& name) {
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 8; ++k) {
            std::string option = Utf8(row.option[k].optionName);
            if (option == "NA") continue;
            if (pass == 1) option = option.substr(0, option.find(' '));
            if (SameName(option, name)) return k;
        }
    }
    return -1;
}

std::string RateName(int32_t rate) { return rate == 0 ? "auto" : std::to_string(rate); }

// Why a recipe the library will not trust is refused, in the window's words.
std::u16string TrustProblem(const recipes::Recipe& recipe, const recipes::Trust& trust,
                            const std::vector<std::string>& folders, const RecipeStation& station) {
    using namespace recipe_text;
    if (trust.unsigned_) return RecipeWindowTextFill(NotSigned, station.language, {station.settingsPath});
    if (!recipes::SignatureHolds(recipe)) return RecipeWindowTextFill(SignatureBroken, station.language, {});
    return RecipeWindowTextFill(KeyNotTrusted, station.language,
                                {recipes::KeyFingerprint(recipe.signature->publicKey), Joined(folders, ", ")});
}

// Why a recipe file could not be read, in the window's language. The recipe
// library says it in English; its sentences are known here, and what names a
// member of the JSON ("recipe.images[0].sha256 ...") stays as it is.
std::string LoadReason(const std::string& reason, int32_t lang) {
    using namespace recipe_text;
    const auto fill = [lang](int32_t entry, std::initializer_list<std::string> values) {
        return Utf8(RecipeWindowTextFill(entry, lang, values));
    };
    const auto after = [&reason](const std::string& prefix) -> std::optional<std::string> {
        if (reason.rfind(prefix, 0) != 0) return std::nullopt;
        return reason.substr(prefix.size());
    };
    if (reason == Utf8(RecipeWindowTextOf(FileMissing, 0))) return fill(FileMissing, {});
    if (reason == Utf8(RecipeWindowTextOf(FileUnreadable, 0))) return fill(FileUnreadable, {});
    if (reason == Utf8(RecipeWindowTextOf(NumberOutOfRange, 0))) return fill(NumberOutOfRange, {});
    if (reason == Utf8(RecipeWindowTextOf(NoFormatNumber, 0))) return fill(NoFormatNumber, {});
    if (const auto byte = after("not a recipe: the JSON is broken at byte ")) return fill(JsonBroken, {*byte});
    if (const auto rest = after("the recipe is of format ")) {
        const size_t comma = rest->find(", and this Kelpie reads format ");
        if (comma != std::string::npos) {
            const std::string theirs = rest->substr(0, comma);
            std::string ours = rest->substr(comma + std::string(", and this Kelpie reads format ").size());
            const bool newer = ours.ends_with(": a newer Kelpie made it");
            if (newer) ours.resize(ours.size() - std::string(": a newer Kelpie made it").size());
            return fill(newer ? NewerFormat : OtherFormat, {theirs, ours});
        }
    }
    return fill(ContentsWrong, {reason});
}

// The recipe's images that are not its files, each said in the window's
// language (the recipe library says them in English only).
// A pipe, a device or a file far past the flash is "cannot be read", as a
// file that is not there is missing.
std::vector<std::string> ImageProblemLines(const std::string& path, const recipes::Recipe& r, uint64_t maxFileBytes,
                                           int32_t lang) {
    using namespace recipe_text;
    std::vector<std::string> lines;
    for (const recipes::RecipeImage& image : r.images) {
        const std::string file = recipes::ImagePath(path, image);
        std::string error;
        const std::string digest = recipes::FileSha256(file, error, maxFileBytes);
        std::error_code ec;
        if (digest.empty())
            lines.push_back(Utf8(RecipeWindowTextFill(
                std::filesystem::exists(platform::PathFromUtf8(file), ec) ? ImageUnreadable : ImageMissing, lang,
                {image.file})));
        else if (digest != image.sha256)
            lines.push_back(Utf8(RecipeWindowTextFill(ImageNotTheFile, lang, {file, digest, image.sha256})));
    }
    return lines;
}

}  // namespace

std::optional<RecipePlan> PlanRecipe(const std::string& path, const RecipeStation& station, std::u16string& why) {
    using namespace recipe_text;
    const int32_t lang = station.language;
    RecipePlan plan;
    plan.path = path;
    std::string error;
    if (!recipes::LoadRecipeFile(path, plan.recipe, error)) {
        why = RecipeWindowTextFill(Refused, lang, {path, LoadReason(WithoutPath(error, path), lang)});
        return std::nullopt;
    }
    const recipes::Recipe& r = plan.recipe;
    const auto refuse = [&](const std::u16string& reason) {
        why = RecipeWindowTextFill(Refused, lang, {r.name + " " + r.version, Utf8(reason)});
        return std::nullopt;
    };

    // Who made it comes first: what an untrusted recipe asks for does not matter.
    const std::vector<std::string> folders = TrustedKeyFolders(station.settingsPath);
    const recipes::Trust trust = recipes::CheckTrust(r, folders, station.acceptUnsigned);
    if (!trust.problem.empty()) return refuse(TrustProblem(r, trust, folders, station));
    plan.signer = trust.signer;
    if (r.serial) return refuse(RecipeWindowTextFill(SerialNumbers, lang, {}));

    for (size_t i = 0; i < station.parts.size() && plan.partIndex < 0; ++i)
        if (SameName(Utf8(station.parts[i].name), r.part)) plan.partIndex = int32_t(i);
    if (plan.partIndex < 0) return refuse(RecipeWindowTextFill(UnknownPart, lang, {r.part}));
    const PartInfo& row = station.parts[size_t(plan.partIndex)];
    const std::string part = Utf8(row.name);

    // Options the recipe does not name keep the part's defaults, as on the command line.
    for (int k = 0; k < 8; ++k)
        plan.options[k] = Utf8(row.option[k].optionName) != "NA" && row.option[k].optionDefault != 0 ? 1 : 0;
    for (const auto& [name, on] : r.options) {
        const int slot = OptionSlot(row, name);
        if (slot < 0) {
            const std::vector<std::string> names = OptionNames(row);
            return refuse(names.empty() ? RecipeWindowTextFill(NoOptions, lang, {part, name})
                                        : RecipeWindowTextFill(UnknownOption, lang, {part, name, Joined(names, ", ")}));
        }
        plan.options[slot] = on ? 1 : 0;
    }
    if (row.updatePath == 2 && (r.eraseByFileSize || r.externalRstnColdReset))
        return refuse(RecipeWindowTextFill(LoaderModes, lang, {part}));
    plan.modeFlags = uint8_t((r.eraseByFileSize ? ModeEraseByFileSize : 0) |
                             (r.externalRstnColdReset ? ModeExternalRstnColdReset : 0));

    const RateLists rates = OfferedRates(&row, station.adapterPort);
    plan.baudEntry = RateEntry(rates.baud, r.baudRate);
    plan.checkEntry = RateEntry(rates.check, r.checkRate);
    if (plan.baudEntry < 0 || plan.checkEntry < 0)
        return refuse(RecipeWindowTextFill(RatesNotOffered, lang,
                                           {RateName(r.baudRate), RateName(r.checkRate), part,
                                            Joined(Utf8All(rates.baud), ", "), Joined(Utf8All(rates.check), ", ")}));

    if (const std::vector<std::string> problems =
            ImageProblemLines(path, r, recipes::ImageFileBound(row.flashSize), lang);
        !problems.empty())
        return refuse(RecipeWindowTextFill(ImagesChanged, lang, {Joined(problems, "\n")}));
    std::u16string imageWhy;
    if (!LoadRecipeImages(path, r, row.flashSize, FlashBaseOf(row.updatePath), lang, plan.images, imageWhy)) return refuse(imageWhy);
    plan.hash = recipes::RecipeHash(r);
    return plan;
}

}  // namespace kelpie
