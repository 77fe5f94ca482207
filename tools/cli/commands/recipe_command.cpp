// kelpie recipe: the engineer's steps (key, make, sign) and what a station
// asks of a recipe (show, check).
#include <cstdio>
#include <string>

#include "host/image/flash_base.h"
#include "host/settings/settings_file.h"
#include "platform/file_replace.h"
#include "recipes/recipe_file.h"
#include "recipes/recipe_keys.h"
#include "tools/cli/commands/commands.h"
#include "tools/cli/commands/help_texts.h"
#include "host/texts/added_text.h"
#include "tools/cli/options/catalogue.h"
#include "tools/cli/options/image_load.h"
#include "tools/cli/options/job_options.h"
#include "tools/cli/output/console_text.h"
#include "tools/cli/output/console_view.h"
#include "tools/cli/output/exit_status.h"
#include "tools/cli/recipe/recipe_job.h"
#include "tools/cli/system/private_file.h"

namespace cli {
namespace {

bool WantsHelp(const Arguments& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

// The value after `option` (--key FILE or --key=FILE), taken out of args.
std::string TakeValue(Arguments& args, const std::string& option, const char* alias, bool& given,
                      std::string& error) {
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (a == option || (alias && a == alias)) {
            if (k + 1 >= args.size()) {
                error = a + " needs a value";
                return {};
            }
            std::string value = args[k + 1];
            args.erase(args.begin() + long(k), args.begin() + long(k) + 2);
            given = true;
            return value;
        }
        if (a.starts_with(option + "=")) {
            std::string value = a.substr(option.size() + 1);
            args.erase(args.begin() + long(k));
            given = true;
            return value;
        }
    }
    return {};
}

// The one file a subcommand works on.
bool OneFile(const Arguments& args, std::string& file, std::string& error) {
    for (const std::string& a : args)
        if (a.starts_with("-") && a != "-") {
            error = "unknown option '" + a + "'";
            return false;
        }
    if (args.size() != 1) {
        error = args.empty() ? "the recipe file is missing" : "one recipe file at a time";
        return false;
    }
    file = args.front();
    return true;
}

bool WriteOut(const std::string& path, const std::string& text, std::string& error) {
    if (path == "-") {
        Write(stdout, text);
        return true;
    }
    if (platform::ReplaceFileContent(path, text)) return true;
    error = path + ": the file could not be written";
    return false;
}

int Key(Arguments args) {
    std::string error;
    bool given = false;
    const std::string out = TakeValue(args, "--output", "-o", given, error);
    if (!error.empty()) return UsageError(error, RecipeUsage());
    if (!given || out.empty() || !args.empty())
        return UsageError(args.empty() ? "--output NAME is missing (NAME.key and NAME.pub are written)"
                                       : "unknown argument '" + args.front() + "'",
                          RecipeUsage());
    recipes::PublicKey publicKey;
    recipes::SecretKey secretKey;
    if (!recipes::MakeKeyPair(publicKey, secretKey)) return ErrorExit("the system's random source failed", kExitInternal);
    const std::string name = out.substr(out.find_last_of("/\\") + 1);
    if (!WriteNewFile(out + ".key", recipes::SecretKeyText(secretKey, name), true, error))
        return ErrorExit(error, kExitOutput);
    if (!WriteNewFile(out + ".pub", recipes::PublicKeyText(publicKey, name), false, error)) {
        std::remove((out + ".key").c_str());
        return ErrorExit(error, kExitOutput);
    }
    const std::string hex = recipes::PublicKeyText(publicKey, name).substr(15, 64);
    Print(stdout,
          "%s.key  the secret key: keep it to yourself; it signs recipes\n"
          "%s.pub  the public key %s: copy it into each station's trusted folder\n"
          "        (%s, or \"trusted\" beside the station's Setting.ini)\n",
          out.c_str(), out.c_str(), recipes::KeyFingerprint(hex).c_str(), kelpie::SystemTrustedKeyFolder().c_str());
    return kExitPass;
}

int Make(const Arguments& args) {
    const Catalogue catalogue;
    JobOptions options;
    std::string error;
    if (!ParseJobOptions(Command::Recipe, args, catalogue, options, error)) return UsageError(error, RecipeUsage());
    if (options.help) {
        Write(stdout, RecipeUsage());
        return kExitPass;
    }
    // The images as update will take them: a recipe of files that do not
    // load, do not fit or leave nothing to program would only be refused later.
    ConsoleView view(stderr, false, options.language, {""});
    view.SetVerbosity(options.verbosity);
    kelpie::CodeBuffer buffer;
    std::vector<LoadRecord> loads;
    if (!LoadImages(options.images, options.part->flashSize, kelpie::FlashBaseOf(options.part->updatePath),
                    options.allowOverlap, buffer, view, loads, error))
        return ErrorExit(error, kExitImage);
    if (buffer.Length() == 0)
        return ErrorExit(kelpie::AddedTextUtf8(kelpie::added::ImageEmpty, options.language), kExitImage);
    if (const std::string why = SerialOverwriteProblem(options, buffer); !why.empty())
        return UsageError(why, RecipeUsage());
    recipes::Recipe recipe;
    const std::string place = options.output == "-" ? "./recipe.json" : options.output;
    if (!RecipeFromOptions(options, place, recipe, error)) return ErrorExit(error, kExitImage);
    if (!WriteOut(options.output, recipes::RecipeText(recipe), error)) return ErrorExit(error, kExitOutput);
    if (options.output != "-" && options.verbosity >= 0)
        Print(stderr, "kelpie: recipe \"%s\" %s written to %s, not signed (kelpie recipe sign signs it)\n",
              recipe.name.c_str(), recipe.version.c_str(), options.output.c_str());
    return kExitPass;
}

int Sign(Arguments args) {
    std::string error;
    bool keyGiven = false, outGiven = false;
    const std::string keyFile = TakeValue(args, "--key", nullptr, keyGiven, error);
    std::string out = TakeValue(args, "--output", "-o", outGiven, error);
    std::string file;
    if (!error.empty() || !OneFile(args, file, error)) return UsageError(error, RecipeUsage());
    if (!keyGiven) return UsageError("--key FILE is missing (the secret key, from kelpie recipe key)", RecipeUsage());
    std::string keyText;
    bool missing = false;
    recipes::SecretKey key;
    if (!platform::ReadWholeFile(keyFile, keyText, &missing))
        return ErrorExit(keyFile + ": " + (missing ? "no such file" : "the file could not be read"), kExitImage);
    if (!recipes::ReadSecretKey(keyText, key, error)) return ErrorExit(keyFile + ": " + error, kExitImage);
    recipes::Recipe recipe;
    if (!recipes::LoadRecipeFile(file, recipe, error)) return ErrorExit(error, kExitRecipe);
    recipes::SignRecipe(recipe, key);
    if (!recipe.signature) return ErrorExit("the cryptographic library did not start", kExitInternal);
    if (!outGiven) out = file;
    if (!WriteOut(out, recipes::RecipeText(recipe), error)) return ErrorExit(error, kExitOutput);
    if (out != "-")
        Print(stderr, "kelpie: %s signed with key %s\n", out.c_str(),
              recipes::KeyFingerprint(recipe.signature->publicKey).c_str());
    return kExitPass;
}

std::string OnOff(bool on) { return on ? "yes" : "no"; }

int Show(Arguments args) {
    bool json = false;
    for (auto it = args.begin(); it != args.end();)
        if (*it == "--json") json = true, it = args.erase(it);
        else ++it;
    std::string file, error;
    if (!OneFile(args, file, error)) return UsageError(error, RecipeUsage());
    recipes::Recipe r;
    if (!recipes::LoadRecipeFile(file, r, error)) return ErrorExit(error, kExitRecipe);
    if (json) {
        Write(stdout, recipes::RecipeText(r));
        return kExitPass;
    }
    std::string text = "recipe    " + r.name + " " + r.version + "\n";
    text += "sha256    " + recipes::RecipeHash(r) + "\n";
    text += "part      " + r.part + "\n";
    for (const recipes::RecipeImage& image : r.images)
        text += "image     " + recipes::ImagePath(file, image) + " @" + image.at + "  sha256 " + image.sha256 + "\n";
    for (const auto& [name, on] : r.options) text += "option    " + name + " " + (on ? "on" : "off") + "\n";
    if (r.eraseByFileSize) text += "erase     by file size\n";
    if (r.externalRstnColdReset) text += "reset     external RSTN cold reset\n";
    text += "rates     " + (r.baudRate ? std::to_string(r.baudRate) : std::string("auto")) + " programming, " +
            std::to_string(r.checkRate) + " handshake\n";
    text += "verify    " + OnOff(r.verify) + "\nskip      " + (r.skipBlank ? "blank blocks" : "nothing") + "\n";
    text += "lock      " + OnOff(r.lock) + "\n";
    if (r.serial)
        text += "serial    " + r.serial->format + " at " + r.serial->address + ", from " +
                std::to_string(r.serial->first) + " in steps of " + std::to_string(r.serial->step) + "\n";
    text += "log       " + (r.log.empty() ? std::string("the station's own") : r.log) + "\n";
    text += "signed    " + (r.signature ? "by key " + recipes::KeyFingerprint(r.signature->publicKey) : "no") + "\n";
    text += "operator  kelpie update --recipe " + file + " -P PORT [-P PORT...]\n";
    Write(stdout, text);
    return kExitPass;
}

int Check(Arguments args) {
    std::string file, error;
    if (!OneFile(args, file, error)) return UsageError(error, RecipeUsage());
    recipes::Recipe r;
    if (!recipes::LoadRecipeFile(file, r, error)) return ErrorExit(error, kExitRecipe);
    bool fine = true;
    const Catalogue catalogue;
    if (!catalogue.Find(r.part)) {
        Print(stdout, "part      %s is not a part of this Kelpie\n", r.part.c_str());
        fine = false;
    }
    const std::vector<std::string> problems = recipes::ImageProblems(file, r);
    for (const std::string& p : problems) Print(stdout, "image     %s\n", p.c_str());
    if (problems.empty()) Print(stdout, "images    %zu, each the file of the recipe\n", r.images.size());
    fine = fine && problems.empty();
    const std::string settings = kelpie::LocateSettingsFile(kelpie::ProgramDir());
    const recipes::Trust trust = recipes::CheckTrust(r, kelpie::TrustedKeyFolders(settings),
                                                     kelpie::SettingsFile(settings).AcceptsUnsignedRecipes());
    if (!trust.problem.empty()) {
        Print(stdout, "signature %s\n", trust.problem.c_str());
        fine = false;
    } else if (trust.unsigned_) {
        Print(stdout, "signature none: this station runs it, with a warning on every result\n");
    } else {
        Print(stdout, "signature holds, by key %s (%s)\n", recipes::KeyFingerprint(r.signature->publicKey).c_str(),
              trust.signer.c_str());
    }
    Print(stdout, "%s\n", fine ? "this station runs the recipe" : "this station refuses the recipe");
    return fine ? kExitPass : kExitRecipe;
}

}  // namespace

int RecipeCommand(const Arguments& all) {
    if (all.empty()) return UsageError("a recipe command is missing (make, show, check, sign or key)", RecipeUsage());
    const std::string what = all.front();
    const Arguments args(all.begin() + 1, all.end());
    if (what == "--help" || what == "-h" || (what != "make" && WantsHelp(args))) {
        Write(stdout, RecipeUsage());
        return kExitPass;
    }
    if (what == "make") return Make(args);
    if (what == "show") return Show(args);
    if (what == "check") return Check(args);
    if (what == "sign") return Sign(args);
    if (what == "key") return Key(args);
    return UsageError("unknown recipe command '" + what + "' (make, show, check, sign or key)", RecipeUsage());
}

}  // namespace cli
