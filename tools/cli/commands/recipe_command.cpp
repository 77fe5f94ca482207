// kelpie recipe: the engineer's steps (key, make, sign) and what a station
// asks of a recipe (show, check).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/image/flash_base.h"
#include "host/settings/settings_file.h"
#include "platform/file_mode.h"
#include "platform/file_replace.h"
#include "platform/utf.h"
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

// Looks for --help or -h anywhere among the subcommand's arguments.
bool WantsHelp(const Arguments& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

// The value after `option` (--key FILE or --key=FILE), taken out of args.
std::string TakeValue(Arguments& args, const std::string& option, const char* alias, bool& given,
                      std::string& error) {
    // Only the first occurrence is taken, and it is removed from args together with its value, so
    // what remains are the positional arguments. For example, {"--output", "a", "b"} returns "a"
    // and leaves {"b"}. The separate value is taken as it stands, even if it starts with '-'.
    // "--output=" counts as given with an empty value. given stays false when the option is
    // absent.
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
    // Anything that starts with '-' is an unknown option, except "-" alone, which counts as a file
    // name. Options are checked before the count, so "-x a b" reports -x.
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

// "-" sends the text to stdout; any other path has its content replaced through
// ReplaceFileContent.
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
    // When no arguments are left over, the "missing" message is shown. That covers "--output="
    // with an empty name as well as no --output at all.
    if (!given || out.empty() || !args.empty())
        return UsageError(args.empty() ? "--output NAME is missing (NAME.key and NAME.pub are written)"
                                       : "unknown argument '" + args.front() + "'",
                          RecipeUsage());
    recipes::PublicKey publicKey;
    recipes::SecretKey secretKey;
    if (!recipes::MakeKeyPair(publicKey, secretKey)) return ErrorExit("the system's random source failed", kExitInternal);
    // The key's name is the last path component. If there is no separator, npos + 1 wraps to 0 and
    // the whole string is kept, so "keys/line1" gives "line1" and "line1" stays "line1".
    const std::string name = out.substr(out.find_last_of("/\\") + 1);
    if (!WriteNewFile(out + ".key", recipes::SecretKeyText(secretKey, name), true, error))
        return ErrorExit(error, kExitOutput);
    if (!WriteNewFile(out + ".pub", recipes::PublicKeyText(publicKey, name), false, error)) {
        std::remove((out + ".key").c_str());
        return ErrorExit(error, kExitOutput);
    }
    // This is the same 64-character slice that KeyHex takes, which gives KeyFingerprint its hex
    // digits.
    const std::string hex = recipes::PublicKeyText(publicKey, name).substr(15, 64);
    Print(stdout,
          "%s.key  the secret key: keep it to yourself; it signs recipes\n"
          "%s.pub  the public key %s: copy it into each station's trusted folder\n"
          "        (%s, or \"trusted\" beside the station's Setting.ini)\n",
          out.c_str(), out.c_str(), recipes::KeyFingerprint(hex).c_str(), kelpie::SystemTrustedKeyFolder().c_str());
    return kExitPass;
}

// What a recipe decides, a line each; `whole` adds its name, digest and signature.
std::string RecipeLines(const std::string& file, const recipes::Recipe& r, bool whole);

// Puts two spaces before every line, including a last line with no newline. For example, "a\nb"
// gives "  a\n  b", and an empty text stays empty.
std::string Indented(const std::string& lines) {
    std::string out;
    size_t start = 0;
    while (start < lines.size()) {
        const size_t end = lines.find('\n', start);
        out += "  " + lines.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// A leading slash or backslash counts as absolute, as does a drive form such as "C:/" or "C:\".
// "C:file" does not count, because it needs a separator at index 2.
bool IsAbsoluteName(const std::string& name) {
    return name.starts_with("/") || name.starts_with("\\") ||
           (name.size() > 2 && name[1] == ':' && (name[2] == '/' || name[2] == '\\'));
}

// What recipe make refuses on the command line alone, before it reads a file.
std::string MakeLineProblem(const JobOptions& options) {
    // This runs before any file is read, so a command line missing the lock answer fails without
    // loading images.
    if (!options.lock) return "--lock or --no-lock is missing: the recipe answers the lock question for the operator";
    if (recipes::LogTargetHasPassword(options.logTarget))
        return "--log carries a password; a recipe names the server, and the password stays in the station's "
               "settings or environment";
    return {};
}

// The steps run in order: parse the options, check the command line, load the images as update
// would, refuse an empty or serial-clashing buffer, build the recipe, write it, and only then warn
// and summarise on stderr. Every refusal happens before anything is written.
int Make(const Arguments& args) {
    const Catalogue catalogue;
    JobOptions options;
    std::string error;
    if (!ParseJobOptions(Command::Recipe, args, catalogue, options, error)) return UsageError(error, RecipeUsage());
    if (options.help) {
        Write(stdout, RecipeUsage());
        return kExitPass;
    }
    // The whole command line before any file is read.
    if (const std::string why = MakeLineProblem(options); !why.empty()) return UsageError(why, RecipeUsage());
    // The images as update will take them: a recipe of files that do not
    // load, do not fit or leave nothing to program would only be refused
    // later. The loads say only what goes wrong; what went in is said below.
    ConsoleView view(stderr, false, options.language, {""});
    // A verbosity of -1 keeps the load reports down to problems only. The summary is printed
    // separately below.
    view.SetVerbosity(-1);
    kelpie::CodeBuffer buffer;
    std::vector<LoadRecord> loads;
    // The images are placed against the chosen part's flash size and the flash base that follows
    // from its update path, as an update would place them.
    if (!LoadImages(options.images, options.part->flashSize, kelpie::FlashBaseOf(options.part->updatePath),
                    options.allowOverlap, buffer, view, loads, error))
        return ErrorExit(error, kExitImage);
    if (buffer.Length() == 0)
        return ErrorExit(kelpie::AddedTextUtf8(kelpie::added::ImageEmpty, options.language), kExitImage);
    if (const std::string why = SerialOverwriteProblem(options, buffer); !why.empty())
        return UsageError(why, RecipeUsage());
    recipes::Recipe recipe;
    // When the recipe goes to stdout, it is built as though it lived at ./recipe.json in the
    // current folder.
    const std::string place = options.output == "-" ? "./recipe.json" : options.output;
    if (!RecipeFromOptions(options, place, recipe, error)) return ErrorExit(error, kExitImage);
    if (!WriteOut(options.output, recipes::RecipeText(recipe), error)) return ErrorExit(error, kExitOutput);
    // Quiet levels below 0 suppress both the absolute-path warnings and the summary. The summary
    // is further limited to recipes written to a file.
    if (options.verbosity >= 0) {
        // A name the recipe keeps as an absolute path breaks when the product's
        // folder is copied to a station without the file.
        for (size_t k = 0; k < recipe.images.size(); ++k)
            if (IsAbsoluteName(recipe.images[k].file))
                Print(stderr,
                      "kelpie: %s is outside the recipe's folder: the recipe names it by this absolute path, so a "
                      "station needs the file there too (or move it beside the recipe and make the recipe again)\n",
                      recipe.images[k].file.c_str());
        if (options.output != "-") {
            Print(stderr, "kelpie: recipe \"%s\" %s written to %s, not signed (kelpie recipe sign signs it):\n",
                  recipe.name.c_str(), recipe.version.c_str(), options.output.c_str());
            Print(stderr, "%s", Indented(RecipeLines(options.output, recipe, false)).c_str());
        }
    }
    return kExitPass;
}

// --key and --output are taken out first, then exactly one recipe file must remain. The key file
// is read and parsed before its permissions are checked, so a broken key reports its parse error
// first. Without -o, the signed recipe replaces the file it was read from.
int Sign(Arguments args) {
    std::string error;
    bool keyGiven = false, outGiven = false;
    const std::string keyFile = TakeValue(args, "--key", nullptr, keyGiven, error);
    std::string out = TakeValue(args, "--output", "-o", outGiven, error);
    std::string file;
    // A TakeValue error is checked first; OneFile then runs only if there was none, so it does not
    // overwrite that message.
    if (!error.empty() || !OneFile(args, file, error)) return UsageError(error, RecipeUsage());
    if (!keyGiven) return UsageError("--key FILE is missing (the secret key, from kelpie recipe key)", RecipeUsage());
    std::string keyText;
    bool missing = false;
    recipes::SecretKey key;
    if (!platform::ReadWholeFile(keyFile, keyText, &missing))
        return ErrorExit(keyFile + ": " + (missing ? "no such file" : "the file could not be read"), kExitImage);
    if (!recipes::ReadSecretKey(keyText, key, error)) return ErrorExit(keyFile + ": " + error, kExitImage);
    // Whoever could read it could sign as this key: every station trusting it would be theirs.
    if (const std::string open = platform::ReadableByOthers(keyFile); !open.empty())
        return ErrorExit(keyFile + ": this secret key is open to others (" + open +
                             "); make it readable by its owner alone (chmod 600) and make a new key if others read it",
                         kExitImage);
    recipes::Recipe recipe;
    if (!recipes::LoadRecipeFile(file, recipe, error)) return ErrorExit(error, kExitRecipe);
    recipes::SignRecipe(recipe, key);
    // A recipe that still has no signature after SignRecipe is reported as a failure of the
    // cryptographic library.
    if (!recipe.signature) return ErrorExit("the cryptographic library did not start", kExitInternal);
    if (!outGiven) out = file;
    if (!WriteOut(out, recipes::RecipeText(recipe), error)) return ErrorExit(error, kExitOutput);
    if (out != "-")
        Print(stderr, "kelpie: %s signed with key %s\n", out.c_str(),
              recipes::KeyFingerprint(recipe.signature->publicKey).c_str());
    return kExitPass;
}

std::string OnOff(bool on) { return on ? "yes" : "no"; }


// --json may appear anywhere and is removed before OneFile, so it is never taken for the file.
// With --json the output is the recipe's own serialised text; otherwise it is the labelled lines.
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
    Write(stdout, RecipeLines(file, r, true));
    return kExitPass;
}

// Each line starts with a label padded to ten columns. The erase, reset and serial lines appear
// only when the recipe sets them. A baudRate of 0 prints "auto"; for example, 0 with a checkRate
// of 2400 gives "rates     auto programming, 2400 handshake". The operator line repeats the file
// name as given.
std::string RecipeLines(const std::string& file, const recipes::Recipe& r, bool whole) {
    std::string text;
    if (whole) {
        text += "recipe    " + r.name + " " + r.version + "\n";
        text += "sha256    " + recipes::RecipeHash(r) + "\n";
    }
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
    if (whole)
        text += "signed    " + (r.signature ? "by key " + recipes::KeyFingerprint(r.signature->publicKey) : "no") + "\n";
    text += "operator  kelpie update --recipe " + file + " -P PORT [-P PORT...]\n";
    return text;
}

// Every finding is printed, not just the first; any failure turns the verdict into a refusal with
// kExitRecipe. An unknown part does not stop the check: the images are then bounded by the
// catalogue's largest flash. An unsigned recipe the station accepts still counts as fine.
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
    // Who made it first: the images of a recipe this station refuses are never opened.
    const std::string settings = kelpie::LocateSettingsFile(kelpie::ProgramDir());
    const recipes::Trust trust = recipes::CheckTrust(r, kelpie::TrustedKeyFolders(settings),
                                                     kelpie::SettingsFile(settings).AcceptsUnsignedRecipes());
    if (trust.problem.empty()) {
        const Part* part = catalogue.Find(r.part);
        const std::vector<std::string> problems = recipes::ImageProblems(
            file, r, recipes::ImageFileBound(part ? part->flashSize : catalogue.LargestFlash()));
        for (const std::string& p : problems) Print(stdout, "image     %s\n", p.c_str());
        if (problems.empty()) Print(stdout, "images    %zu, each the file of the recipe\n", r.images.size());
        fine = fine && problems.empty();
    } else {
        Print(stdout, "images    not looked at: the recipe is refused\n");
    }
    // The outcomes are tried in order: a trust problem, then an accepted unsigned recipe, then a
    // signature that holds with its signer.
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

// Copies the path's UTF-8 bytes into a std::string, whatever the platform's narrow encoding is.
std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The key's hex digits, as trusted keys and signatures carry them.
std::string KeyHex(const recipes::PublicKey& key) { return recipes::PublicKeyText(key, "").substr(15, 64); }

// A folder everyone may read and only its owner may change.
std::filesystem::perms OwnerWritableFolder() {
    using std::filesystem::perms;
    // Read and execute for everyone, write for the owner only (0755).
    return perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec;
}

// The folder where `recipe trust` puts a key: an installed program's system
// folder when this user may write it, else the station's own folder beside
// its Setting.ini (for a copy of the program, its own folder).
std::string TrustFolder(const std::vector<std::string>& folders) {
    // folders.front() is the system folder, so the list must not be empty. The system folder is
    // tried unless the program keeps its settings beside itself with more than one folder listed.
    // It is created with 0755 if new, and writability is proven by writing and removing a probe
    // file. With a single folder, that folder is returned even if the probe fails. Otherwise
    // folders.back() is used.
    const std::string system = folders.front();
    if (!kelpie::KeepsSettingsBesideItself(kelpie::ProgramDir()) || folders.size() == 1) {
        std::error_code ec;
        if (std::filesystem::create_directories(platform::PathFromUtf8(system), ec))
            std::filesystem::permissions(platform::PathFromUtf8(system), OwnerWritableFolder(), ec);
        const std::string probe = system + "/.kelpie-trust-probe";
        if (!ec && platform::ReplaceFileContent(probe, "")) {
            std::filesystem::remove(platform::PathFromUtf8(probe), ec);
            return system;
        }
        if (folders.size() == 1) return system;
    }
    return folders.back();
}

// Writable by its owner only: a key others could swap is no key.
bool OthersMayWrite(const std::filesystem::path& path) {
    // Checks whether the group-write or others-write bit is set. If status fails, the answer is
    // false, so a path that cannot be examined is not flagged.
    std::error_code ec;
    const auto perms = std::filesystem::status(path, ec).permissions();
    using std::filesystem::perms;
    return !ec && (perms & (perms::group_write | perms::others_write)) != perms::none;
}

// For each folder, prints a header line, then one line per ".pub" file. A file that cannot be read
// or parsed is listed as "not a public key". A folder that cannot be opened, or whose listing
// errors, simply stops early.
int TrustList(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        const std::filesystem::path where = platform::PathFromUtf8(folder);
        std::error_code ec;
        if (!std::filesystem::is_directory(where, ec)) {
            Print(stdout, "%s  (no such folder)\n", folder.c_str());
            continue;
        }
        Print(stdout, "%s%s\n", folder.c_str(), OthersMayWrite(where) ? "  (others may write to it)" : "");
        std::vector<std::string> lines;
        for (std::filesystem::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() != ".pub") continue;
            const std::string file = PathText(it->path());
            std::string text, error;
            recipes::PublicKey key;
            bool missing = false;
            if (!platform::ReadWholeFile(file, text, &missing) || !recipes::ReadPublicKey(text, key, error)) {
                lines.push_back("  " + file + "  not a public key" + (error.empty() ? "" : ": " + error));
                continue;
            }
            const std::string hex = KeyHex(key);
            lines.push_back("  key " + recipes::KeyFingerprint(hex) + "  " + file +
                            (OthersMayWrite(it->path()) ? "  (others may write to it)" : ""));
        }
        // Lines are ordered by their whole text, so good keys sort by fingerprint and bad files by
        // path.
        std::sort(lines.begin(), lines.end());
        if (lines.empty()) lines.push_back("  no keys");
        for (const std::string& line : lines) Print(stdout, "%s\n", line.c_str());
    }
    return kExitPass;
}

// Nothing is written if the key already sits in any trusted folder; the match is made on its hex
// digits. Otherwise the key is copied into TrustFolder's choice. A new folder gets 0755, and an
// existing one that others may write is refused. The copy never replaces an existing file and is
// left at 0644.
int Trust(Arguments args) {
    bool list = false;
    for (auto it = args.begin(); it != args.end();)
        if (*it == "--list") list = true, it = args.erase(it);
        else ++it;
    const std::string settings = kelpie::LocateSettingsFile(kelpie::ProgramDir());
    const std::vector<std::string> folders = kelpie::TrustedKeyFolders(settings);
    if (list) {
        if (!args.empty()) return UsageError("--list takes no file", RecipeUsage());
        return TrustList(folders);
    }
    std::string file, error;
    for (const std::string& a : args)
        if (a.starts_with("-") && a != "-") return UsageError("unknown option '" + a + "'", RecipeUsage());
    if (args.size() != 1)
        return UsageError(args.empty() ? "the public key file is missing (NAME.pub, from kelpie recipe key)"
                                       : "one key file at a time",
                          RecipeUsage());
    file = args.front();
    std::string text;
    bool missing = false;
    recipes::PublicKey key;
    if (!platform::ReadWholeFile(file, text, &missing))
        return ErrorExit(file + ": " + (missing ? "no such file" : "the file could not be read"), kExitImage);
    if (!recipes::ReadPublicKey(text, key, error))
        return ErrorExit(file + ": " + error + " (a public key is the NAME.pub of kelpie recipe key)", kExitImage);
    const std::string hex = KeyHex(key);
    const std::string fingerprint = recipes::KeyFingerprint(hex);
    for (const recipes::TrustedKey& trusted : recipes::ReadTrustedKeys(folders))
        if (trusted.publicKey == hex) {
            Print(stdout, "key %s is trusted on this station already: %s\n", fingerprint.c_str(), trusted.file.c_str());
            return kExitPass;
        }
    const std::string folder = TrustFolder(folders);
    const std::filesystem::path where = platform::PathFromUtf8(folder);
    std::error_code ec;
    const bool existed = std::filesystem::is_directory(where, ec);
    if (!existed) std::filesystem::create_directories(where, ec);
    if (ec || !std::filesystem::is_directory(where, ec))
        return ErrorExit(folder + ": the trusted folder could not be made", kExitOutput);
    using std::filesystem::perms;
    // Only a folder made by this call gets its permissions set. An existing folder is checked
    // instead, and refused if others may write to it.
    if (!existed) std::filesystem::permissions(where, OwnerWritableFolder(), ec);
    else if (OthersMayWrite(where))
        return ErrorExit(folder + ": others may write to this folder, so no key in it can be trusted; make it "
                                  "writable by its owner only (chmod go-w)",
                         kExitOutput);
    std::string name = PathText(platform::PathFromUtf8(file).filename());
    // The copy keeps the source file's name and adds ".pub" when it is missing, so "line1" becomes
    // "line1.pub".
    if (!name.ends_with(".pub")) name += ".pub";
    const std::string target = PathText(where / platform::PathFromUtf8(name));
    // A file already at the target is refused rather than overwritten, whatever it contains.
    if (std::filesystem::exists(platform::PathFromUtf8(target), ec))
        return ErrorExit(target + " holds another key; give this one another file name", kExitOutput);
    if (!platform::ReplaceFileContent(target, text)) return ErrorExit(target + ": the file could not be written", kExitOutput);
    std::filesystem::permissions(platform::PathFromUtf8(target),
                                 perms::owner_read | perms::owner_write | perms::group_read | perms::others_read, ec);
    Print(stdout, "key %s is trusted on this station now: %s\n", fingerprint.c_str(), target.c_str());
    return kExitPass;
}

}  // namespace

// The first argument chooses the subcommand. Help anywhere after it is answered here for every
// subcommand except make, whose --help is handled by ParseJobOptions, since there it sits among
// the job options.
int RecipeCommand(const Arguments& all) {
    if (all.empty())
        return UsageError("a recipe command is missing (make, show, check, sign, key or trust)", RecipeUsage());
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
    if (what == "trust") return Trust(args);
    return UsageError("unknown recipe command '" + what + "' (make, show, check, sign, key or trust)", RecipeUsage());
}

}  // namespace cli
