/*
 * Parses a command's arguments into JobOptions in two stages. The loop looks each option up in the
 * kOptions table, refuses options the command's bit does not allow, and takes the value after = or
 * from the next argument. The row's apply function then stores it, either in JobOptions or, when
 * it depends on the part, in Gathered. After the loop, the part is resolved, and the images,
 * option flags, rates, serial settings and cross-option rules are checked in a fixed order. The
 * first problem found is the one reported.
 */
#include "tools/cli/options/job_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <strings.h>
#include <utility>

#include "host/image/image_file.h"
#include "kelpie_api.h"
#include "tools/cli/options/rate_rules.h"
#include "tools/cli/system/port_identity.h"

namespace cli {
namespace {

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Digits only, so signs, blanks and 0x are refused before strtoull, which would accept them. errno
// catches values past unsigned long long, and max bounds the rest.
bool ParseDecimal(const std::string& text, uint64_t max, uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0 || v > max) return false;
    value = v;
    return true;
}

// Offsets are hexadecimal, as the insert-area dialog takes them; the 0x keeps
// a decimal number from being read as hexadecimal by mistake.
bool ParseHexOffset(const std::string& text, uint32_t& value) {
    // The prefix must be followed by one to eight hex digits, so the value fits 32 bits. "0x7000"
    // passes; "7000", "0x" and "0x123456789" do not.
    if (text.size() < 3 || text.size() > 10 || !(text.starts_with("0x") || text.starts_with("0X"))) return false;
    const std::string digits = text.substr(2);
    if (digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    value = uint32_t(std::strtoull(digits.c_str(), nullptr, 16));
    return true;
}

bool ParseImage(const std::string& text, const Part* part, ImageArg& image, std::string& error) {
    image.text = text;
    image.path = text;
    image.insertOffset = 0;
    image.ownAddresses = false;
    // An empty name is mostly an unset variable in a script.
    if (text.empty()) {
        error = "an image file name is empty";
        return false;
    }
    // The last @ separates name from place, so a name that itself holds @ still splits correctly.
    const size_t at = text.rfind('@');
    std::error_code ec;
    // A path that exists whole is taken as it is, so a file really named "a@b" is not split. ec
    // keeps exists from throwing.
    if (at == std::string::npos || std::filesystem::exists(text, ec)) return true;
    image.path = text.substr(0, at);
    if (image.path.empty()) {
        error = "'" + text + "': no file name before @";
        return false;
    }
    const std::string where = text.substr(at + 1);
    if (Same(where, "data")) {
        if (!part) {
            error = "'" + text + "': @data needs --part (the data area depends on the part)";
            return false;
        }
        // @data places the file at the part's iapAddress, which is why it needs the part.
        image.insertOffset = part->iapAddress;
        return true;
    }
    if (Same(where, "own")) {
        if (!kelpie::IsIntelHexExtension(kelpie::UpperExtension(image.path)) && !kelpie::FileStartsAsElf(image.path)) {
            error = "'" + text + "': only an Intel HEX file (.hex) or an ELF file has addresses of its own";
            return false;
        }
        image.ownAddresses = true;
        return true;
    }
    // Anything after @ that is neither data nor own must be a 0x offset.
    if (!ParseHexOffset(where, image.insertOffset)) {
        error = "'" + text +
                "': the insert offset after @ is hexadecimal with 0x (e.g. app.bin@0x7000), 'data' or 'own'";
        return false;
    }
    return true;
}

// The three serial options come together, and are checked against the part
// and the format before any board is touched.
bool ParseSerialOption(const std::string& start, const std::string& address, const std::string& format,
                       const Part& part, JobOptions& options, std::string& error) {
    if (start.empty() || address.empty() || format.empty()) {
        error = "--serial-number, --serial-address and --serial-format go together";
        return false;
    }
    // Checked before any value is parsed, so the --no-log conflict is named even when the values
    // are also wrong.
    if (options.noLog) {
        error = "--serial-number needs the log, which reserves the numbers; drop --no-log";
        return false;
    }
    SerialOption serial;
    if (!records::ParseSerialStart(start, serial.start, serial.step, error)) return false;
    const auto parsed = records::ParseSerialFormat(format, error);
    if (!parsed) return false;
    serial.format = *parsed;
    uint64_t at = 0;
    uint32_t hexAt = 0;
    // A 0x hex form is tried first; otherwise the address must be a plain decimal up to
    // UINT32_MAX.
    if (ParseHexOffset(address, hexAt)) at = hexAt;
    else if (!ParseDecimal(address, UINT32_MAX, at)) {
        error = "--serial-address " + address + ": expected an offset (0x hexadecimal or decimal)";
        return false;
    }
    // `at` is 64-bit, so the sum cannot wrap. With flash 0x10000, address 0xFFFE and width 4, the
    // serial ends at 0x10002 and is refused.
    if (at + serial.format.Width() > part.flashSize) {
        char text[160];
        std::snprintf(text, sizeof text, "--serial-address 0x%llX: %zu bytes there end past %s's flash (0x%X bytes)",
                      static_cast<unsigned long long>(at), serial.format.Width(), part.name.c_str(), part.flashSize);
        error = text;
        return false;
    }
    serial.address = uint32_t(at);
    // Only the start is compared with the format's largest value here.
    if (serial.start > serial.format.Largest()) {
        error = "--serial-number " + start + ": does not fit " + serial.format.Name() + " (largest " +
                std::to_string(serial.format.Largest()) + ")";
        return false;
    }
    options.serial = serial;
    return true;
}


// What the options leave to be checked once the whole line is read: the part,
// which the images, option names and serial numbers depend on, may come last.
struct Gathered {
    std::string partName;
    std::vector<std::string> imageTexts;
    // Each --option and --no-option in order, paired with on or off, applied after the part's
    // defaults.
    std::vector<std::pair<std::string, bool>> optionSettings;
    bool eraseByFileSize = false;
    bool externalReset = false;
    std::string serialStart, serialAddress, serialFormat;
    bool serialOverwrite = false;
};

// One option as met on the line. `arg` is the name as typed (long or short,
// without any =value), so that messages name what people wrote.
struct Given {
    // These are references into the loop's locals; a Given lives only for one apply call.
    const std::string& arg;
    const std::string& value;  // empty for options that take none
    JobOptions& options;
    Gathered& gathered;
};

// Applies an option; the error sentence, or empty when the value is fine.
using Apply = std::string (*)(const Given&);

// Each Command is one bit, so one mask can list several commands: kFlash holds the Verify, Read
// and Erase bits.
constexpr unsigned Bit(Command command) { return 1u << unsigned(command); }
// The flash verbs beside programming: each reaches for a board.
constexpr unsigned kFlash = Bit(Command::Verify) | Bit(Command::Read) | Bit(Command::Erase);
// kAll leaves out Recipe, so rows that recipe accepts add kRecipe themselves.
constexpr unsigned kAll = Bit(Command::Dump) | Bit(Command::Update) | Bit(Command::Hex2Bin) | Bit(Command::Info) | kFlash;
// hex2bin only converts files: nothing about boards, ports or records is for it.
constexpr unsigned kBoards = kAll & ~Bit(Command::Hex2Bin);
constexpr unsigned kUpdate = Bit(Command::Update);
// A recipe keeps what the engineer decides of an update; the ports, the
// passes and the output are the station's.
constexpr unsigned kRecipe = Bit(Command::Recipe);
constexpr unsigned kDecided = kUpdate | kRecipe;
// info reads who answers without the block, so it writes no data file.
constexpr unsigned kFiles = Bit(Command::Dump) | Bit(Command::Hex2Bin) | kRecipe | Bit(Command::Read);
// An erase asks the lock question as an update does, and RD_PROT answers it.
constexpr unsigned kLockChoice = kDecided | Bit(Command::Erase);

struct OptionRow {
    const char* name;
    const char* alias;  // the short form, or nullptr
    bool takesValue;
    // A row is accepted only when the running command's bit is set here.
    unsigned commands;  // Bit() of each command that takes it
    Apply apply;
};

// With autoAllowed, "auto" (any case) is stored as 0. Otherwise the value must be a decimal from 1
// to INT32_MAX.
std::string Rate(const Given& g, bool autoAllowed, int32_t& out) {
    if (autoAllowed && Same(g.value, "auto")) {
        out = 0;
        return {};
    }
    uint64_t v = 0;
    if (!ParseDecimal(g.value, INT32_MAX, v) || v == 0)
        return g.arg + ": '" + g.value + "' is not a baud rate" + (autoAllowed ? " (a number or 'auto')" : "");
    out = int32_t(v);
    return {};
}

std::string AddPort(const Given& g) {
    if (g.value.empty()) return g.arg + ": the port name is empty";
    std::string port = g.value;
    // VB40 and VB60 are stored in upper case whatever was typed, so the duplicate check sees one
    // spelling. Other names stay as typed.
    if (Same(port, "VB40") || Same(port, "VB60")) port = Same(port, "VB40") ? "VB40" : "VB60";
    g.options.ports.push_back(port);
    return {};
}

std::string SetRepeat(const Given& g) {
    uint64_t v = 0;
    if (Same(g.value, "forever")) {
        // "forever" is stored as a repeat count of 0.
        g.options.repeat = 0;
    } else if (ParseDecimal(g.value, UINT32_MAX, v) && v > 0) {
        g.options.repeat = uint32_t(v);
    } else {
        return "--repeat: '" + g.value + "' is not a count of passes (1 or more) or 'forever'";
    }
    return {};
}

std::string SetWait(const Given& g) {
    uint64_t v = 0;
    // Whole seconds from 1 to 86400; zero is refused like text.
    if (!ParseDecimal(g.value, 86400, v) || v == 0)
        return "--wait: '" + g.value + "' is not a number of seconds from 1 to 86400";
    g.options.waitSeconds = uint32_t(v);
    return {};
}

std::string SetVerbosity(const Given& g, int asked) {
    // Verbosity holds -1 for -q and 1 for -v. Finding the opposite value already set is a
    // conflict; repeating the same flag is not.
    if (g.options.verbosity == -asked) return "-q and -v contradict each other";
    g.options.verbosity = asked;
    return {};
}

bool ParseAddress(const std::string& text, uint64_t& out) {
    uint32_t hex = 0;
    // Hex is tried first, so "0x10" is 16 while "10" is ten.
    if (ParseHexOffset(text, hex)) {
        out = hex;
        return true;
    }
    return ParseDecimal(text, UINT32_MAX, out);
}

std::string SetRange(const Given& g) {
    // The first colon splits START from END; "0x1000:0x2000" covers 0x1000 up to 0x1FFF.
    const std::size_t colon = g.value.find(':');
    uint64_t start = 0, end = 0;
    if (colon == std::string::npos || !ParseAddress(g.value.substr(0, colon), start) ||
        !ParseAddress(g.value.substr(colon + 1), end))
        return "--range: '" + g.value + "' is not START:END (0x hexadecimal or decimal, END not included)";
    // Refuses empty and reversed ranges such as "0x100:0x100".
    if (end <= start) return "--range " + g.value + ": the end must lie above the start";
    g.options.range = FlashRange{uint32_t(start), uint32_t(end)};
    return {};
}

// One row per option. FindRow scans in order and returns the first row whose name or alias
// matches. This --version takes a value and belongs only to recipe; the bare --version of the
// command line is not parsed here.
constexpr OptionRow kOptions[] = {
    {"--help", "-h", false, kAll | kRecipe, [](const Given& g) -> std::string { g.options.help = true; return {}; }},
    {"--part", "-p", true, kAll | kRecipe, [](const Given& g) -> std::string { g.gathered.partName = g.value; return {}; }},
    {"--port", "-P", true, kBoards, AddPort},
    {"--baud", "-b", true, kDecided | kFlash, [](const Given& g) { return Rate(g, true, g.options.baudRate); }},
    {"--check-rate", nullptr, true, kBoards | kRecipe, [](const Given& g) { return Rate(g, false, g.options.checkRate); }},
    {"--option", nullptr, true, kLockChoice,
     [](const Given& g) -> std::string { g.gathered.optionSettings.emplace_back(g.value, true); return {}; }},
    {"--no-option", nullptr, true, kLockChoice,
     [](const Given& g) -> std::string { g.gathered.optionSettings.emplace_back(g.value, false); return {}; }},
    {"--erase-by-file-size", nullptr, false, kDecided,
     [](const Given& g) -> std::string { g.gathered.eraseByFileSize = true; return {}; }},
    {"--external-rstn-cold-reset", nullptr, false, kDecided,
     [](const Given& g) -> std::string { g.gathered.externalReset = true; return {}; }},
    {"--lock", nullptr, false, kLockChoice, [](const Given& g) -> std::string { g.options.lock = true; return {}; }},
    {"--no-lock", nullptr, false, kLockChoice, [](const Given& g) -> std::string { g.options.lock = false; return {}; }},
    {"--range", nullptr, true, Bit(Command::Read) | Bit(Command::Erase), SetRange},
    {"--repeat", nullptr, true, kUpdate, SetRepeat},
    {"--wait", nullptr, true, kBoards, SetWait},
    {"--no-verify", nullptr, false, kDecided,
     [](const Given& g) -> std::string { g.options.verify = false; return {}; }},
    {"--allow-overlap", nullptr, false, kDecided | Bit(Command::Hex2Bin) | Bit(Command::Verify),
     [](const Given& g) -> std::string { g.options.allowOverlap = true; return {}; }},
    {"--all-blocks", nullptr, false, kDecided,
     [](const Given& g) -> std::string { g.options.allBlocks = true; return {}; }},
    {"--stop-on-fail", nullptr, false, kUpdate,
     [](const Given& g) -> std::string { g.options.stopOnFail = true; return {}; }},
    {"--output", "-o", true, kFiles, [](const Given& g) -> std::string { g.options.output = g.value; return {}; }},
    {"--log", nullptr, true, kBoards | kRecipe,
     [](const Given& g) -> std::string {
         // The target is stored before the empty check, but an empty value still fails the parse.
         g.options.logTarget = g.value;
         return g.value.empty() ? "--log needs a file or a postgresql:// URL" : "";
     }},
    {"--no-log", nullptr, false, kBoards, [](const Given& g) -> std::string { g.options.noLog = true; return {}; }},
    {"--station", nullptr, true, kBoards,
     [](const Given& g) -> std::string {
         g.options.station = g.value;
         return g.value.empty() ? "--station needs a name" : "";
     }},
    {"--serial-number", nullptr, true, kDecided,
     [](const Given& g) -> std::string { g.gathered.serialStart = g.value; return {}; }},
    {"--serial-address", nullptr, true, kDecided,
     [](const Given& g) -> std::string { g.gathered.serialAddress = g.value; return {}; }},
    {"--serial-format", nullptr, true, kDecided,
     [](const Given& g) -> std::string { g.gathered.serialFormat = g.value; return {}; }},
    {"--serial-overwrite", nullptr, false, kDecided,
     [](const Given& g) -> std::string { g.gathered.serialOverwrite = true; return {}; }},
    {"--recipe", nullptr, true, kUpdate,
     [](const Given& g) -> std::string {
         // A second --recipe is refused rather than replacing the first.
         if (!g.options.recipeFile.empty()) return "--recipe is given twice";
         g.options.recipeFile = g.value;
         return g.value.empty() ? "--recipe needs a recipe file" : "";
     }},
    {"--name", nullptr, true, kRecipe,
     [](const Given& g) -> std::string {
         g.options.recipeName = g.value;
         return g.value.empty() ? "--name needs the product's name" : "";
     }},
    {"--version", nullptr, true, kRecipe,
     [](const Given& g) -> std::string { g.options.recipeVersion = g.value; return {}; }},
    // hex2bin has no steps for -v to show; -q still quiets it.
    {"--quiet", "-q", false, kAll | kRecipe, [](const Given& g) { return SetVerbosity(g, -1); }},
    {"--verbose", "-v", false, kBoards, [](const Given& g) { return SetVerbosity(g, 1); }},
    {"--json", nullptr, false, kAll, [](const Given& g) -> std::string { g.options.json = true; return {}; }},
    {"--events", nullptr, false, kBoards, [](const Given& g) -> std::string { g.options.events = true; return {}; }},
    {"--lang", nullptr, true, kAll | kRecipe,
     [](const Given& g) -> std::string {
         // On failure ParseLanguage leaves the language unchanged, and the parse stops anyway.
         return ParseLanguage(g.value, g.options.language) ? "" : "--lang: '" + g.value + "' is not en or zh";
     }},
};

const OptionRow* FindRow(const std::string& arg) {
    for (const OptionRow& row : kOptions)
        if (arg == row.name || (row.alias && arg == row.alias)) return &row;
    return nullptr;
}

bool LooksLikePort(const std::string& name) {
    // A slash or backslash, VB40, VB60, or COM followed only by digits and colons counts as a port
    // name. "COM3" and "com12:" match; "COM" and "COMX" do not.
    if (name.find_first_of("/\\") != std::string::npos || Same(name, "VB40") || Same(name, "VB60")) return true;
    return name.size() > 3 && strncasecmp(name.c_str(), "COM", 3) == 0 &&
           name.find_first_not_of("0123456789:", 3) == std::string::npos;
}

bool FindPart(const std::string& name, bool needed, const Catalogue& catalogue, JobOptions& options,
              std::string& error) {
    if (!name.empty()) {
        // The lookup ignores ASCII case; on failure the message lists every part name.
        options.part = catalogue.Find(name);
        if (!options.part) {
            error = "no part '" + name + "'; the parts are " + catalogue.Names();
            // -p and -P differ by one key.
            if (LooksLikePort(name)) error += " (did you mean -P " + name + "?)";
            return false;
        }
    } else if (needed) {
        // Only hex2bin passes needed as false, so it alone may go without a part.
        error = "--part is missing; the parts are " + catalogue.Names();
        return false;
    }
    return true;
}

// What each command cannot run without, and what it cannot make sense of.
bool CheckPortsAndFiles(const JobOptions& options, const Gathered& gathered, bool dump, bool noBoards,
                        std::string& error) {
    // noBoards is true for hex2bin and recipe, which write a file and touch no board.
    if (!noBoards && options.ports.empty()) {
        error = "--port is missing (a serial device, VB40 or VB60; 'kelpie ports' lists them)";
        return false;
    }
    std::vector<std::string> devices;
    // PortIdentity gives each port's device, so two spellings of one device are caught as well as
    // exact repeats.
    for (const std::string& port : options.ports) devices.push_back(PortIdentity(port));
    // Every pair is compared once; the first clash in argument order is reported.
    for (size_t a = 0; a < options.ports.size(); ++a)
        for (size_t b = a + 1; b < options.ports.size(); ++b) {
            if (options.ports[a] == options.ports[b]) {
                error = "--port " + options.ports[a] + " is given twice";
                return false;
            }
            if (devices[a] == devices[b]) {
                error = "--port " + options.ports[a] + " and --port " + options.ports[b] + " are one device";
                return false;
            }
        }
    // `dump` stands for every command that takes no image files.
    if (!dump && gathered.imageTexts.empty()) {
        error = "no image file given (FILE or FILE@0xOFFSET; several are merged in order)";
        return false;
    }
    if (noBoards && options.output.empty()) {
        error = "--output is missing (a file, or - for standard output)";
        return false;
    }
    // Several ports are fine for a dump that only reports; writing a data file needs exactly one
    // board.
    if (dump && !options.output.empty() && options.ports.size() > 1) {
        error = "--output takes the data of one board; give one --port";
        return false;
    }
    return true;
}

// The part's option flags: its defaults, then --option and --no-option in order.
bool ApplyPartOptions(const Gathered& gathered, JobOptions& options, std::string& error) {
    const Part& part = *options.part;
    // Defaults come first, so each --option or --no-option overrides them. A later setting for the
    // same slot overrides an earlier one.
    for (const PartOption& o : part.options) options.options[o.slot] = o.onByDefault ? 1 : 0;
    // Names go through FindOption, so the first word of an option's name is enough.
    for (const auto& [name, on] : gathered.optionSettings) {
        const PartOption* o = FindOption(part, name);
        if (!o) {
            std::string names;
            for (const PartOption& p : part.options) names += (names.empty() ? "" : ", ") + p.name;
            error = part.name + " has no option '" + name + "'" +
                    (names.empty() ? std::string(" (it has none)") : "; its options are " + names);
            return false;
        }
        options.options[o->slot] = on ? 1 : 0;
    }
    // The loader path neither erases by file size nor sends a reset configuration.
    if ((gathered.eraseByFileSize || gathered.externalReset) && part.updatePath == 2) {
        // When both flags are given, only --erase-by-file-size is named.
        error = std::string(gathered.eraseByFileSize ? "--erase-by-file-size" : "--external-rstn-cold-reset") +
                " has no effect on " + part.name + ", which is programmed through its RAM loader";
        return false;
    }
    return true;
}

}  // namespace

bool ParseLanguage(const std::string& text, int32_t& language) {
    // Words match without regard to case; the digits must match exactly.
    if (Same(text, "en") || Same(text, "english") || text == "0") {
        language = 0;
    } else if (Same(text, "zh") || Same(text, "chinese") || text == "1") {
        language = 1;
    } else {
        return false;
    }
    return true;
}

int32_t LanguageFromLocale() {
    // The first set, non-empty variable decides, in the usual locale order: LC_ALL=C with
    // LANG=zh_CN gives English. Only a value starting "zh" gives Chinese.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return std::string(value).starts_with("zh") ? 1 : 0;
    }
    return 0;
}

bool ParseJobOptions(Command command, const std::vector<std::string>& args, const Catalogue& catalogue,
                     JobOptions& options, std::string& error) {
    // The struct is reset first, so nothing from an earlier parse remains. The language is taken
    // from the locale before the loop, so --lang overrides it.
    options = JobOptions{};
    options.command = command;
    options.language = LanguageFromLocale();
    // info reads who answers, as a dump does, without the block and its file.
    const bool info = command == Command::Info;
    // None of these take image files.
    const bool dump = command == Command::Dump || info || command == Command::Read || command == Command::Erase;
    const bool hex2bin = command == Command::Hex2Bin;
    const bool recipe = command == Command::Recipe;

    Gathered gathered;
    bool onlyFiles = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        // Only arguments starting with -- split at =, and only before a "--". Short options always
        // take their value from the next argument.
        if (!onlyFiles && arg.starts_with("--") && arg.find('=') != std::string::npos) {
            inlineValue = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
        }
        // A lone "-" and everything after "--" are image files, as are arguments without a leading
        // dash.
        if (onlyFiles || !arg.starts_with("-") || arg == "-") {
            if (dump) {
                const char* name = info ? "info" : command == Command::Read ? "read" : command == Command::Erase ? "erase" : "dump";
                error = std::string(name) + " takes no image files ('" + arg + "')";
                return false;
            }
            gathered.imageTexts.push_back(arg);
            continue;
        }
        // The "--" itself is consumed and does not become a file.
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        const OptionRow* row = FindRow(arg);
        if (!row) {
            error = "unknown option '" + arg + "'";
            return false;
        }
        // A known option that this command does not accept gets its own message, apart from
        // unknown options.
        if (!(row->commands & Bit(command))) {
            error = "'" + arg + "' is not an option of this command";
            return false;
        }
        // An option that takes no value ignores one given with =.
        std::string value;
        // A value-taking option at the end of the line with no = is an error. Otherwise the next
        // argument is consumed even if it starts with a dash.
        if (row->takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            } else {
                value = args[++i];
            }
        }
        // The first option whose apply returns a sentence ends the parse with that sentence.
        if (std::string why = row->apply({arg, value, options, gathered}); !why.empty()) {
            error = std::move(why);
            return false;
        }
    }
    // With --help, the later checks are skipped, so help works on an incomplete line.
    if (options.help) return true;

    // The part is resolved only now because --part may come after the images and options that
    // depend on it.
    if (!FindPart(gathered.partName, !hex2bin, catalogue, options, error)) return false;
    if (!CheckPortsAndFiles(options, gathered, dump, hex2bin || recipe, error)) return false;
    // read needs --output in addition to what CheckPortsAndFiles asks, since it counts among the
    // commands without images.
    if (command == Command::Read && options.output.empty()) {
        error = "--output is missing (a file, or - for standard output)";
        return false;
    }
    if (command == Command::Read && options.ports.size() > 1) {
        error = "--output takes the flash of one board; give one --port";
        return false;
    }
    // Checked only when a part is known. END is exclusive, so an end equal to flashSize is
    // allowed.
    if (options.range && options.part && options.range->end > options.part->flashSize) {
        char text[160];
        std::snprintf(text, sizeof text, "--range: 0x%X lies past %s's flash (0x%X bytes)", options.range->end,
                      options.part->name.c_str(), options.part->flashSize);
        error = text;
        return false;
    }
    if (recipe && options.recipeName.empty()) {
        error = "--name is missing (the product the recipe is for)";
        return false;
    }
    // Images are parsed only now because @data needs the part.
    for (const std::string& t : gathered.imageTexts) {
        ImageArg image;
        if (!ParseImage(t, options.part, image, error)) return false;
        options.images.push_back(image);
    }
    // Part options are skipped when there is no part, which only hex2bin allows.
    if (options.part && !ApplyPartOptions(gathered, options, error)) return false;
    if (options.part && !hex2bin) {
        for (const std::string& port : options.ports) {
            // The rate passed is 115200 for the commands that take no images and the --baud value
            // otherwise. The first port with a problem stops the parse.
            error = RateProblem(*options.part, port, options.checkRate, dump ? 115200 : options.baudRate);
            if (!error.empty()) return false;
        }
    }
    if (!gathered.serialStart.empty() || !gathered.serialAddress.empty() || !gathered.serialFormat.empty()) {
        // The serial options belong only to update and recipe, which cannot get here without a
        // part, so options.part is set.
        if (!ParseSerialOption(gathered.serialStart, gathered.serialAddress, gathered.serialFormat, *options.part,
                               options, error))
            return false;
        // Set only after ParseSerialOption has created options.serial.
        options.serial->overwrite = gathered.serialOverwrite;
    } else if (gathered.serialOverwrite) {
        error = "--serial-overwrite goes with --serial-number";
        return false;
    }
    // Both conflicts are checked after every option has been read, whichever came first on the
    // line.
    if (options.logTarget.size() && options.noLog) {
        error = "--log and --no-log contradict each other";
        return false;
    }
    if (options.json && options.events) {
        error = "--json and --events both write standard output; give one";
        return false;
    }
    // Built from the switches only after ApplyPartOptions has refused them for loader-path parts.
    options.modeFlags = uint8_t((gathered.eraseByFileSize ? ModeEraseByFileSize : 0) |
                                (gathered.externalReset ? ModeExternalRstnColdReset : 0));
    return true;
}

}  // namespace cli
