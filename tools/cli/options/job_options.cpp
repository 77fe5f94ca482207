#include "tools/cli/options/job_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <strings.h>

#include "kelpie_api.h"
#include "tools/cli/options/rate_rules.h"

namespace cli {
namespace {

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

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
    // An empty name is mostly an unset variable in a script.
    if (text.empty()) {
        error = "an image file name is empty";
        return false;
    }
    const size_t at = text.rfind('@');
    std::error_code ec;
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
        image.insertOffset = part->iapAddress;
        return true;
    }
    if (!ParseHexOffset(where, image.insertOffset)) {
        error = "'" + text + "': the insert offset after @ is hexadecimal with 0x (e.g. app.bin@0x7000) or 'data'";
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
    if (ParseHexOffset(address, hexAt)) at = hexAt;
    else if (!ParseDecimal(address, UINT32_MAX, at)) {
        error = "--serial-address " + address + ": expected an offset (0x hexadecimal or decimal)";
        return false;
    }
    if (at + serial.format.Width() > part.flashSize) {
        char text[160];
        std::snprintf(text, sizeof text, "--serial-address 0x%llX: %zu bytes there end past %s's flash (0x%X bytes)",
                      static_cast<unsigned long long>(at), serial.format.Width(), part.name.c_str(), part.flashSize);
        error = text;
        return false;
    }
    serial.address = uint32_t(at);
    if (serial.start > serial.format.Largest()) {
        error = "--serial-number " + start + ": does not fit " + serial.format.Name() + " (largest " +
                std::to_string(serial.format.Largest()) + ")";
        return false;
    }
    options.serial = serial;
    return true;
}

bool ParseLanguage(const std::string& text, int32_t& language) {
    if (Same(text, "en") || Same(text, "english") || text == "0") {
        language = 0;
    } else if (Same(text, "zh") || Same(text, "chinese") || text == "1") {
        language = 1;
    } else {
        return false;
    }
    return true;
}

}  // namespace

int32_t LanguageFromLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return std::string(value).starts_with("zh") ? 1 : 0;
    }
    return 0;
}

bool ParseJobOptions(Command command, const std::vector<std::string>& args, const Catalogue& catalogue,
                     JobOptions& options, std::string& error) {
    options = JobOptions{};
    options.command = command;
    options.language = LanguageFromLocale();
    // info reads who answers, as a dump does, without the block and its file.
    const bool info = command == Command::Info;
    const bool dump = command == Command::Dump || info;
    const bool update = command == Command::Update;
    const bool hex2bin = command == Command::Hex2Bin;

    std::string partName;
    std::vector<std::string> imageTexts;
    std::vector<std::pair<std::string, bool>> optionSettings;
    bool eraseByFileSize = false;
    bool externalReset = false;
    bool onlyFiles = false;
    std::string serialStart, serialAddress, serialFormat;

    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (!onlyFiles && arg.starts_with("--") && arg.find('=') != std::string::npos) {
            inlineValue = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
        }
        auto value = [&](std::string& out) {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        auto rate = [&](bool autoAllowed, int32_t& out) {
            std::string text;
            if (!value(text)) return false;
            uint64_t v = 0;
            if (autoAllowed && Same(text, "auto")) {
                out = 0;
                return true;
            }
            if (!ParseDecimal(text, INT32_MAX, v) || v == 0) {
                error = arg + ": '" + text + "' is not a baud rate" + (autoAllowed ? " (a number or 'auto')" : "");
                return false;
            }
            out = int32_t(v);
            return true;
        };
        auto refuse = [&] {
            error = "'" + arg + "' is not an option of this command";
            return false;
        };
        std::string text;

        if (onlyFiles || !arg.starts_with("-") || arg == "-") {
            if (dump) {
                error = std::string(info ? "info" : "dump") + " takes no image files ('" + arg + "')";
                return false;
            }
            imageTexts.push_back(arg);
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--part" || arg == "-p") {
            if (!value(partName)) return false;
        } else if (arg == "--port" || arg == "-P") {
            if (hex2bin) return refuse();
            if (!value(text)) return false;
            if (text.empty()) {
                error = arg + ": the port name is empty";
                return false;
            }
            if (Same(text, "VB40") || Same(text, "VB60")) text = Same(text, "VB40") ? "VB40" : "VB60";
            options.ports.push_back(text);
        } else if (arg == "--baud") {
            if (!update) return refuse();
            if (!rate(true, options.baudRate)) return false;
        } else if (arg == "--check-rate") {
            if (hex2bin) return refuse();
            if (!rate(false, options.checkRate)) return false;
        } else if (arg == "--option" || arg == "--no-option") {
            if (!update) return refuse();
            if (!value(text)) return false;
            optionSettings.emplace_back(text, arg == "--option");
        } else if (arg == "--erase-by-file-size") {
            if (!update) return refuse();
            eraseByFileSize = true;
        } else if (arg == "--external-rstn-cold-reset") {
            if (!update) return refuse();
            externalReset = true;
        } else if (arg == "--lock" || arg == "--no-lock") {
            if (!update) return refuse();
            options.lock = arg == "--lock";
        } else if (arg == "--repeat") {
            if (!update) return refuse();
            if (!value(text)) return false;
            uint64_t v = 0;
            if (Same(text, "forever")) {
                options.repeat = 0;
            } else if (ParseDecimal(text, UINT32_MAX, v) && v > 0) {
                options.repeat = uint32_t(v);
            } else {
                error = "--repeat: '" + text + "' is not a count of passes (1 or more) or 'forever'";
                return false;
            }
        } else if (arg == "--wait") {
            if (hex2bin) return refuse();
            if (!value(text)) return false;
            uint64_t v = 0;
            if (!ParseDecimal(text, 86400, v) || v == 0) {
                error = "--wait: '" + text + "' is not a number of seconds from 1 to 86400";
                return false;
            }
            options.waitSeconds = uint32_t(v);
        } else if (arg == "--no-verify") {
            if (!update) return refuse();
            options.verify = false;
        } else if (arg == "--all-blocks") {
            if (!update) return refuse();
            options.allBlocks = true;
        } else if (arg == "--stop-on-fail") {
            if (!update) return refuse();
            options.stopOnFail = true;
        } else if (arg == "--output" || arg == "-o") {
            if (update || info) return refuse();
            if (!value(options.output)) return false;
        } else if (arg == "--log") {
            if (hex2bin) return refuse();
            if (!value(options.logTarget)) return false;
            if (options.logTarget.empty()) {
                error = "--log needs a file or a postgresql:// URL";
                return false;
            }
        } else if (arg == "--no-log") {
            if (hex2bin) return refuse();
            options.noLog = true;
        } else if (arg == "--station") {
            if (hex2bin) return refuse();
            if (!value(options.station)) return false;
            if (options.station.empty()) {
                error = "--station needs a name";
                return false;
            }
        } else if (arg == "--serial-number" || arg == "--serial-address" || arg == "--serial-format") {
            if (!update) return refuse();
            std::string& into = arg == "--serial-number" ? serialStart
                                : arg == "--serial-address" ? serialAddress
                                                            : serialFormat;
            if (!value(into)) return false;
        } else if (arg == "-q" || arg == "--quiet" || arg == "-v" || arg == "--verbose") {
            const int asked = arg == "-q" || arg == "--quiet" ? -1 : 1;
            if (hex2bin && asked > 0) return refuse();
            if (options.verbosity == -asked) {
                error = "-q and -v contradict each other";
                return false;
            }
            options.verbosity = asked;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--lang") {
            if (!value(text)) return false;
            if (!ParseLanguage(text, options.language)) {
                error = "--lang: '" + text + "' is not en or zh";
                return false;
            }
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    if (options.help) return true;

    if (!partName.empty()) {
        options.part = catalogue.Find(partName);
        if (!options.part) {
            error = "no part '" + partName + "'; the parts are " + catalogue.Names();
            return false;
        }
    } else if (!hex2bin) {
        error = "--part is missing; the parts are " + catalogue.Names();
        return false;
    }
    if (!hex2bin && options.ports.empty()) {
        error = "--port is missing (a serial device, VB40 or VB60; 'kelpie ports' lists them)";
        return false;
    }
    for (size_t a = 0; a < options.ports.size(); ++a)
        for (size_t b = a + 1; b < options.ports.size(); ++b)
            if (options.ports[a] == options.ports[b]) {
                error = "--port " + options.ports[a] + " is given twice";
                return false;
            }
    if (!dump && imageTexts.empty()) {
        error = "no image file given (FILE or FILE@0xOFFSET; several are merged in order)";
        return false;
    }
    if (hex2bin && options.output.empty()) {
        error = "--output is missing (a file, or - for standard output)";
        return false;
    }
    if (dump && !options.output.empty() && options.ports.size() > 1) {
        error = "--output takes the data of one board; give one --port";
        return false;
    }
    for (const std::string& t : imageTexts) {
        ImageArg image;
        if (!ParseImage(t, options.part, image, error)) return false;
        options.images.push_back(image);
    }
    if (options.part) {
        for (const PartOption& o : options.part->options) options.options[o.slot] = o.onByDefault ? 1 : 0;
        for (const auto& [name, on] : optionSettings) {
            const PartOption* o = FindOption(*options.part, name);
            if (!o) {
                std::string names;
                for (const PartOption& p : options.part->options) names += (names.empty() ? "" : ", ") + p.name;
                error = options.part->name + " has no option '" + name + "'" +
                        (names.empty() ? std::string(" (it has none)") : "; its options are " + names);
                return false;
            }
            options.options[o->slot] = on ? 1 : 0;
        }
        // The loader path neither erases by file size nor sends a reset configuration.
        if ((eraseByFileSize || externalReset) && options.part->updatePath == 2) {
            error = std::string(eraseByFileSize ? "--erase-by-file-size" : "--external-rstn-cold-reset") +
                    " has no effect on " + options.part->name + ", which is programmed through its RAM loader";
            return false;
        }
    }
    if (options.part && !hex2bin) {
        for (const std::string& port : options.ports) {
            error = RateProblem(*options.part, port, options.checkRate, dump ? 115200 : options.baudRate);
            if (!error.empty()) return false;
        }
    }
    if (!serialStart.empty() || !serialAddress.empty() || !serialFormat.empty()) {
        if (!ParseSerialOption(serialStart, serialAddress, serialFormat, *options.part, options, error)) return false;
    }
    if (options.logTarget.size() && options.noLog) {
        error = "--log and --no-log contradict each other";
        return false;
    }
    options.modeFlags = uint8_t((eraseByFileSize ? ModeEraseByFileSize : 0) |
                                (externalReset ? ModeExternalRstnColdReset : 0));
    return true;
}

}  // namespace cli
