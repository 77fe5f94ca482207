/*
 * Turns a recipe into update's command-line arguments and back, and holds a run's command line to
 * what a recipe decides. OptionsFromRecipe loads the recipe the line names and renders it with
 * RecipeArguments. It parses the recipe once with only the station's ports and once with the whole
 * line, and compares the two results field by field in Contradiction. When the combined parse
 * fails, it parses again with the recipe-deciding options taken out, then adds them back one at a
 * time to name the one that breaks it. Trust and image digests are checked only after the line
 * agrees with the recipe. RecipeFromOptions goes the other way, building a recipe from parsed
 * options and the digests of the image files as they are now.
 */
#include "host/image/image_file.h"
#include "tools/cli/recipe/recipe_job.h"

#include <algorithm>
#include <cstdio>

#include "host/settings/settings_file.h"
#include "recipes/recipe_file.h"
#include "recipes/sha256.h"

namespace cli {
namespace {

// Upper-case hex with a 0x prefix, e.g. 4096 gives 0x1000; 24 bytes hold the widest 64-bit value's
// 18 characters plus the terminator.
std::string HexText(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// Two absent serial options match; two present ones match only when start, step, address, format
// name and overwrite all agree.
bool SameSerial(const std::optional<SerialOption>& a, const std::optional<SerialOption>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->start == b->start && a->step == b->step && a->address == b->address &&
           a->format.Name() == b->format.Name() && a->overwrite == b->overwrite;
}

// Order counts: the same images listed in another order are taken as different.
bool SameImages(const std::vector<ImageArg>& a, const std::vector<ImageArg>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].path != b[k].path || a[k].insertOffset != b[k].insertOffset ||
            a[k].ownAddresses != b[k].ownAddresses)
            return false;
    return true;
}

// Zero is written as auto, any other rate as its decimal digits, e.g. 115200 gives 115200.
std::string RateText(int32_t rate) { return rate == 0 ? "auto" : std::to_string(rate); }

// The first decision of the recipe that the rest of the line changes, in words.
std::string Contradiction(const JobOptions& recipe, const JobOptions& run, const recipes::Recipe& r) {
    // Builds the common message shape naming the line's option and the recipe's value.
    const auto says = [](const std::string& option, const std::string& value) {
        return option + " contradicts the recipe, which says " + value;
    };
    // Checks run in this fixed order and only the first difference is reported, e.g. a line with
    // another part and another baud hears only about --part.
    if (recipe.part != run.part) return says("--part", recipe.part->name);
    if (!SameImages(recipe.images, run.images))
        return "image files come from the recipe; give none on the command line";
    if (recipe.baudRate != run.baudRate) return says("--baud", RateText(recipe.baudRate));
    if (recipe.checkRate != run.checkRate) return says("--check-rate", RateText(recipe.checkRate));
    // For a slot that differs, the line must have flipped the recipe's setting, so a recipe with
    // it on names --no-option and the reverse; the option's name comes from the recipe's part, and
    // a slot that no option of that part uses gets the generic message.
    for (int k = 0; k < 8; ++k)
        if (recipe.options[k] != run.options[k]) {
            for (const PartOption& o : recipe.part->options)
                if (o.slot == k)
                    return (recipe.options[k] ? "--no-option " : "--option ") + o.name +
                           " contradicts the recipe, which has it " + (recipe.options[k] ? "on" : "off");
            return "an option contradicts the recipe";
        }
    // Only these two mode bits are compared; other bits of modeFlags may differ without complaint.
    if ((recipe.modeFlags & ModeEraseByFileSize) != (run.modeFlags & ModeEraseByFileSize))
        return "--erase-by-file-size contradicts the recipe";
    if ((recipe.modeFlags & ModeExternalRstnColdReset) != (run.modeFlags & ModeExternalRstnColdReset))
        return "--external-rstn-cold-reset contradicts the recipe";
    // The flag named is the line's choice, the value quoted the recipe's.
    if (recipe.lock != run.lock) return says(*run.lock ? "--lock" : "--no-lock", r.lock ? "lock" : "do not lock");
    if (recipe.verify != run.verify) return "--no-verify contradicts the recipe, which verifies";
    if (recipe.allBlocks != run.allBlocks) return says("--all-blocks", "leave out blank blocks");
    if (recipe.allowOverlap != run.allowOverlap) return says("--allow-overlap", "images may not overlap");
    if (!SameSerial(recipe.serial, run.serial))
        return recipe.serial ? "the --serial options contradict the recipe's serial numbers"
                             : "the recipe gives no serial numbers; --serial options cannot add them";
    // Log settings count only when the recipe names a log; a recipe without one leaves logging to
    // the line, as DecidingOptions does.
    if (!r.log.empty() && (recipe.logTarget != run.logTarget || recipe.noLog != run.noLog))
        return says(run.noLog ? "--no-log" : "--log", "log to " + r.log);
    // Empty means the two agree on everything compared above.
    return {};
}

}  // namespace

// Options come out in a fixed order, each valued one as two arguments; lock is always explicit,
// while --no-verify, --all-blocks and --allow-overlap appear only when the recipe departs from
// verifying, skipping blank blocks and keeping images apart. E.g. a recipe with both rates zero
// begins --part P --baud auto --check-rate auto.
std::vector<std::string> RecipeArguments(const recipes::Recipe& r, const std::string& recipePath) {
    std::vector<std::string> args{"--part", r.part, "--baud", RateText(r.baudRate), "--check-rate",
                                  RateText(r.checkRate)};
    // Each named option becomes --option or --no-option followed by its name.
    for (const auto& [name, on] : r.options) {
        args.push_back(on ? "--option" : "--no-option");
        args.push_back(name);
    }
    if (r.eraseByFileSize) args.push_back("--erase-by-file-size");
    if (r.externalRstnColdReset) args.push_back("--external-rstn-cold-reset");
    args.push_back(r.lock ? "--lock" : "--no-lock");
    if (!r.verify) args.push_back("--no-verify");
    if (!r.skipBlank) args.push_back("--all-blocks");
    if (r.allowOverlap) args.push_back("--allow-overlap");
    if (r.serial) {
        // Start and step are joined with a colon, e.g. first 100 and step 1 give 100:1.
        args.insert(args.end(), {"--serial-number", std::to_string(r.serial->first) + ":" + std::to_string(r.serial->step),
                                 "--serial-address", r.serial->address, "--serial-format", r.serial->format});
        if (r.serial->overwrite) args.push_back("--serial-overwrite");
    }
    if (!r.log.empty()) args.insert(args.end(), {"--log", r.log});
    // After "--": an image name that begins with "-" stays a name.
    args.push_back("--");
    // Each image becomes its path, resolved against the recipe's path, then @ and its place as the
    // recipe wrote it, e.g. fw.bin@0x1000.
    for (const recipes::RecipeImage& image : r.images)
        args.push_back(recipes::ImagePath(recipePath, image) + "@" + image.at);
    return args;
}

bool RecipeFromOptions(const JobOptions& options, const std::string& recipePath, recipes::Recipe& r,
                       std::string& error) {
    // Starts from an empty recipe; on a false return `r` may be partly filled.
    r = recipes::Recipe{};
    r.name = options.recipeName;
    r.version = options.recipeVersion;
    r.part = options.part->name;
    for (const ImageArg& image : options.images) {
        recipes::RecipeImage ri;
        ri.file = recipes::ImageNameFor(image.path, recipePath);
        // An ELF file goes where its segments say, whatever place it was given.
        ri.at = image.ownAddresses || kelpie::FileStartsAsElf(image.path) ? "own" : HexText(image.insertOffset);
        // Each file is read within a bound taken from the part's flash size; an empty digest is
        // taken as failure, with the reason left in error.
        ri.sha256 = recipes::FileSha256(image.path, error, recipes::ImageFileBound(options.part->flashSize));
        if (ri.sha256.empty()) return false;
        r.images.push_back(std::move(ri));
    }
    // Only options the part defines are recorded, keyed by name and on when their slot is
    // non-zero.
    for (const PartOption& o : options.part->options) r.options[o.name] = options.options[o.slot] != 0;
    r.eraseByFileSize = (options.modeFlags & ModeEraseByFileSize) != 0;
    r.externalRstnColdReset = (options.modeFlags & ModeExternalRstnColdReset) != 0;
    r.baudRate = options.baudRate;
    r.checkRate = options.checkRate;
    r.verify = options.verify;
    // The recipe keeps the inverse of --all-blocks.
    r.skipBlank = !options.allBlocks;
    r.allowOverlap = options.allowOverlap;
    // Checked after every image is hashed, so an unreadable file is reported before a missing lock
    // choice.
    if (!options.lock) {
        error = "--lock or --no-lock is missing: the recipe answers the lock question for the operator";
        return false;
    }
    r.lock = *options.lock;
    if (options.serial) {
        // The address is kept as hex text through HexText.
        r.serial = recipes::RecipeSerial{options.serial->format.Name(), HexText(options.serial->address),
                                         options.serial->start, options.serial->step, options.serial->overwrite};
    }
    if (recipes::LogTargetHasPassword(options.logTarget)) {
        error = "--log carries a password; a recipe names the server, and the password stays in the station's "
                "settings or environment";
        return false;
    }
    r.log = options.logTarget;
    return true;
}

namespace {

// The recipe's file and the ports, as the line names them; the rest of the
// line is read with the recipe's options.
void ScanLine(const std::vector<std::string>& args, std::string& path, std::vector<std::string>& ports) {
    // Stops at --, so no image name after it is taken for an option; the last --recipe wins, every
    // --port or -P is kept in order, and one given as the final argument with no value is ignored.
    // E.g. --port=COM3 gives COM3 once the 7 characters of --port= are dropped.
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (a == "--") break;
        const bool next = k + 1 < args.size();
        if (a == "--recipe" && next) path = args[k + 1];
        if (a.starts_with("--recipe=")) path = a.substr(9);
        if ((a == "--port" || a == "-P") && next) ports.push_back(args[k + 1]);
        if (a.starts_with("--port=")) ports.push_back(a.substr(7));
    }
}

// The options of a line that decide what a recipe decides, each with its
// value when it takes one ("--part=X" is one argument).
std::vector<std::vector<std::string>> DecidingOptions(const std::vector<std::string>& args, bool recipeLogs) {
    // These take a value either as the next argument or after =.
    static const char* const withValue[] = {"--part", "-p", "--baud", "-b", "--check-rate", "--option", "--no-option",
                                            "--serial-number", "--serial-address", "--serial-format", "--log"};
    static const char* const flags[] = {"--erase-by-file-size", "--external-rstn-cold-reset", "--lock", "--no-lock",
                                        "--no-verify", "--all-blocks", "--allow-overlap", "--serial-overwrite",
                                        "--no-log"};
    std::vector<std::vector<std::string>> found;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (a == "--") break;
        // The name is everything before the first =, or the whole argument, e.g. --baud=9600 gives
        // --baud.
        const std::string name = a.substr(0, a.find('='));
        // Without a recipe log, --log and --no-log stay the line's to decide and never count here.
        if (!recipeLogs && (name == "--log" || name == "--no-log")) continue;
        bool valued = false, flag = false;
        for (const char* v : withValue) valued = valued || name == v;
        // Flags are matched against the whole argument, so a flag written with = is not one of
        // them.
        for (const char* f : flags) flag = flag || a == f;
        // A valued option written without = takes the next argument along, e.g. --baud 9600 is one
        // entry of two; --baud=9600, or a bare --baud at the end, is one entry of one.
        if (valued && name == a && k + 1 < args.size()) {
            found.push_back({a, args[k + 1]});
            ++k;
        } else if (valued || flag) {
            found.push_back({a});
        }
    }
    return found;
}

// The line minus those options.
std::vector<std::string> WithoutDeciding(const std::vector<std::string>& args, bool recipeLogs) {
    // Walks the line again, matching the deciding entries in the order DecidingOptions found them
    // and skipping each entry's arguments; everything after -- is kept because DecidingOptions
    // stops there.
    const std::vector<std::vector<std::string>> deciding = DecidingOptions(args, recipeLogs);
    std::vector<std::string> rest;
    size_t next = 0;
    for (size_t k = 0; k < args.size(); ++k) {
        if (next < deciding.size() && args[k] == deciding[next][0]) {
            k += deciding[next].size() - 1;
            ++next;
            continue;
        }
        rest.push_back(args[k]);
    }
    return rest;
}

}  // namespace

RecipeRefusal OptionsFromRecipe(const std::vector<std::string>& args, const Catalogue& catalogue,
                                JobOptions& options, RecipeRun& run, std::string& error) {
    std::string path;
    std::vector<std::string> ports;
    ScanLine(args, path, ports);
    recipes::Recipe recipe;
    // A recipe that cannot be loaded is refused as Recipe; the line's faults below are Usage.
    if (!recipes::LoadRecipeFile(path, recipe, error)) return RecipeRefusal::Recipe;

    // Splits the recipe's arguments at --: images keeps what follows it and fromRecipe the options
    // before it, so that line arguments can be placed between the two.
    std::vector<std::string> fromRecipe = RecipeArguments(recipe, path);
    const auto dashes = std::find(fromRecipe.begin(), fromRecipe.end(), "--");
    const std::vector<std::string> images(dashes + 1, fromRecipe.end());
    fromRecipe.erase(dashes, fromRecipe.end());

    // What the recipe alone decides, on the station's ports: a part or a
    // rate this Kelpie or these ports cannot take is the recipe's fault.
    JobOptions decided;
    // Only with ports given: an error that names --port is left to the full parse, since the ports
    // and not the recipe are then at fault. Without ports, decided stays default-built.
    if (!ports.empty()) {
        std::vector<std::string> alone = fromRecipe;
        for (const std::string& port : ports) alone.insert(alone.end(), {"--port", port});
        alone.push_back("--");
        alone.insert(alone.end(), images.begin(), images.end());
        if (!ParseJobOptions(Command::Update, alone, catalogue, decided, error) &&
            error.find("--port") == std::string::npos) {
            error = path + ": " + error;
            return RecipeRefusal::Recipe;
        }
    }
    // The same with the rest of the line: any difference is the line's.
    std::vector<std::string> withLine = fromRecipe;
    // The line follows the recipe's options; -- is added only when the line has none, and the
    // recipe's images always come last.
    withLine.insert(withLine.end(), args.begin(), args.end());
    if (std::find(args.begin(), args.end(), "--") == args.end()) withLine.push_back("--");
    withLine.insert(withLine.end(), images.begin(), images.end());
    JobOptions runOptions;
    if (!ParseJobOptions(Command::Update, withLine, catalogue, runOptions, error)) {
        // An option that contradicts the recipe can make the two not fit at
        // all (another part, where the recipe's serial number lies past its
        // flash): the contradiction is what the operator must hear.
        const bool logs = !recipe.log.empty();
        // Builds the same layout as withLine: recipe options, the given line, -- when it lacks
        // one, then the recipe's images.
        const auto parses = [&](const std::vector<std::string>& line, JobOptions& out, std::string& why) {
            std::vector<std::string> all = fromRecipe;
            all.insert(all.end(), line.begin(), line.end());
            if (std::find(line.begin(), line.end(), "--") == line.end()) all.push_back("--");
            all.insert(all.end(), images.begin(), images.end());
            return ParseJobOptions(Command::Update, all, catalogue, out, why);
        };
        const std::vector<std::string> rest = WithoutDeciding(args, logs);
        JobOptions restOptions;
        std::string why;
        // When even the line without its deciding options fails, the fault lies outside the
        // recipe, and error still holds the combined parse's message.
        if (!parses(rest, restOptions, why)) return RecipeRefusal::Usage;
        // Each deciding option is tried alone with the rest; the first that fails to parse or
        // contradicts decided is named. E.g. --part X, where the recipe's serial address lies past
        // X's flash, fails to parse and is reported as a --part contradiction.
        for (const std::vector<std::string>& option : DecidingOptions(args, logs)) {
            std::vector<std::string> line = option;
            line.insert(line.end(), rest.begin(), rest.end());
            JobOptions one;
            if (!parses(line, one, why)) {
                const std::string& name = option[0];
                if (name.starts_with("--part") || name == "-p")
                    error = "--part contradicts the recipe, which says " + recipe.part;
                else
                    error = name + " contradicts the recipe (" + why + ")";
                return RecipeRefusal::Usage;
            }
            if (const std::string said = Contradiction(decided, one, recipe); !said.empty()) {
                error = said;
                return RecipeRefusal::Usage;
            }
        }
        // No single option explains the failure, so the combined parse's error stands.
        return RecipeRefusal::Usage;
    }
    // A help request returns here, before any trust or image check.
    if (runOptions.help) {
        options = runOptions;
        return RecipeRefusal::None;
    }
    // The line parsed together with the recipe, yet may still decide differently from it.
    error = Contradiction(decided, runOptions, recipe);
    if (!error.empty()) return RecipeRefusal::Usage;

    // The recipe itself, before a board is touched; who made it first, so
    // that nothing a refused recipe names is ever opened.
    const std::string settings = kelpie::LocateSettingsFile(kelpie::ProgramDir());
    // Trust draws on the settings file located from the program's folder: its trusted key folders
    // and whether it accepts unsigned recipes.
    const recipes::Trust trust = recipes::CheckTrust(recipe, kelpie::TrustedKeyFolders(settings),
                                                     kelpie::SettingsFile(settings).AcceptsUnsignedRecipes());
    if (!trust.problem.empty()) {
        error = path + ": " + trust.problem;
        return RecipeRefusal::Recipe;
    }
    // Image files are bounded by the parsed part's flash, or by the catalogue's largest when no
    // part was parsed; only the first problem is reported.
    const std::vector<std::string> problems =
        recipes::ImageProblems(path, recipe, recipes::ImageFileBound(runOptions.part ? runOptions.part->flashSize
                                                                                     : catalogue.LargestFlash()));
    if (!problems.empty()) {
        error = path + ": " + problems.front();
        return RecipeRefusal::Recipe;
    }
    // Filled only once every check has passed, with the recipe's hash and the trust result's
    // signer.
    run = RecipeRun{recipe.name, recipe.version, recipes::RecipeHash(recipe), trust.signedByTrusted, trust.signer};
    options = runOptions;
    return RecipeRefusal::None;
}

}  // namespace cli
