/*
 * Turns kelpie-sim's argument list into SimOptions. ParseSimOptions walks the arguments once,
 * using local helpers that take the next argument as a value, a bounded number or a whole file.
 * Fault specs and byte lists go to the parsers in the anonymous namespace. Checks that depend on
 * more than one option run after the loop, so they hold whatever order the options came in: the
 * information block's length, and the flash image's size against the part's flash. The first error
 * stops parsing and leaves its sentence in error.
 */
#include "tools/sim/sim_options.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "tools/sim/chip_table.h"

namespace sim {
namespace {

// Decimal, or hexadecimal with 0x.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t& value) {
    // strtoull would accept a minus sign and negate, so '-1' would wrap to a huge value; it is
    // refused here instead.
    if (text.empty() || text[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // The whole text must be consumed and the value must be within max: '12abc', and '300' with
    // max 0xFF, both fail.
    if (errno != 0 || *end != '\0' || v > max) return false;
    value = v;
    return true;
}

// Runs of separators yield no empty parts: 'a,,b' gives a and b, and empty text gives none.
std::vector<std::string> Split(const std::string& text, const std::string& separators) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (separators.find(c) != std::string::npos) {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

bool ParseBytes(const std::string& text, std::vector<uint8_t>& bytes) {
    bytes.clear();
    // Each part is hexadecimal with or without 0x, so '13,5A 00' gives 0x13, 0x5A, 0x00. Empty
    // text is accepted as no bytes.
    for (const std::string& part : Split(text, ", ")) {
        uint64_t v;
        if (!ParseNumber(part.starts_with("0x") || part.starts_with("0X") ? part : "0x" + part, 0xFF, v))
            return false;
        bytes.push_back(uint8_t(v));
    }
    return true;
}

// ACTION,command=C | block=N [,times=T] [,ms=M] [,skip=S]
bool ParseFault(const std::string& text, Fault& fault) {
    // A spec like 'delay,block=3,ms=500' gives a Delay fault on block 3 of 500 ms, firing once by
    // default.
    const std::vector<std::string> parts = Split(text, ",");
    if (parts.empty()) return false;
    const std::string& action = parts[0];
    if (action == "fail") {
        fault.action = FaultAction::Fail;
    } else if (action == "resend") {
        fault.action = FaultAction::Resend;
    } else if (action == "silent") {
        fault.action = FaultAction::Silent;
    } else if (action == "delay") {
        fault.action = FaultAction::Delay;
    } else if (action == "corrupt-start") {
        fault.action = FaultAction::CorruptStart;
    } else if (action == "corrupt-length") {
        fault.action = FaultAction::CorruptLength;
    } else if (action == "corrupt-sum") {
        fault.action = FaultAction::CorruptSum;
    } else if (action == "corrupt-echo") {
        fault.action = FaultAction::CorruptEcho;
    } else {
        return false;
    }
    bool what = false;
    // Keys may come in any order; times, ms and skip keep their defaults when absent.
    for (size_t i = 1; i < parts.size(); ++i) {
        const size_t eq = parts[i].find('=');
        if (eq == std::string::npos) return false;
        const std::string key = parts[i].substr(0, eq);
        uint64_t v;
        // Every value must be a number up to UINT32_MAX, even for keys with a smaller range.
        if (!ParseNumber(parts[i].substr(eq + 1), UINT32_MAX, v)) return false;
        // A command above 0xFF falls through to the final else and is rejected as an unknown key.
        if (key == "command" && v <= 0xFF) {
            fault.on = Fault::On::Command;
            fault.command = uint8_t(v);
            what = true;
        } else if (key == "block") {
            fault.on = Fault::On::Block;
            fault.blockIndex = uint32_t(v);
            what = true;
        } else if (key == "times") {
            fault.times = uint32_t(v);
        } else if (key == "ms") {
            fault.delayMs = uint32_t(v);
        } else if (key == "skip") {
            fault.skip = uint32_t(v);
        } else {
            return false;
        }
    }
    // A spec must name a command or a block; when both are given, the last one decides what the
    // fault is on.
    return what;
}

}  // namespace

// The returned text is a string literal, valid for the whole program.
const char* SimUsage() {
    return "usage: kelpie-sim [options]\n"
           "\n"
           "A virtual target on a pseudo-terminal. Prints the port to open, announces\n"
           "it in the runtime folder and serves until Ctrl+C or SIGTERM.\n"
           "\n"
           "  --part NAME          RZ-310 (default), RZ-320, RZ-325, RZ-330, RZ-335, RZ-410,\n"
           "                       or RZ-510 (framed boot ROM; runs the loader it is sent)\n"
           "  --clock HZ           the chip's clock (default 22118400)\n"
           "  --boot-version V     boot ROM version (default 0x0104)\n"
           "  --device-id ID       reported device identifier (default: the part's)\n"
           "  --customer-id N      customer byte (default 5)\n"
           "  --status BYTE        status byte (default 0x01; bit 1 is the protection bit\n"
           "                       from boot version 0x0104 on)\n"
           "  --locked             the board starts with its protection bit set\n"
           "  --info FILE          information block to answer command 0x04 with\n"
           "                       (a shorter file gives a short block)\n"
           "  --info-length N      send only the first N bytes of the information block\n"
           "  --noise BYTES        bytes sent before the sync reply, e.g. 13,5A,00\n"
           "  --silent             the board hears but never answers\n"
           "  --fault SPEC         ACTION,command=C|block=N[,times=T][,ms=M][,skip=S];\n"
           "                       ACTION is fail (0x01, or an 'N' frame on RZ-510),\n"
           "                       resend (0x02), silent, delay (by ms), and for RZ-510\n"
           "                       corrupt-start, corrupt-length, corrupt-sum, corrupt-echo;\n"
           "                       block N is the block at address N * 2048; skip lets S\n"
           "                       matching arrivals pass first. Repeatable.\n"
           "  --reply-delay MS     wait this long before every answer\n"
           "  --paced              bytes take as long as on a real 8N1 line\n"
           "  --fresh-board        after the finish bytes the next board is on the line\n"
           "  --flash-fill BYTE    the flash starts filled with this byte (default 0xFF)\n"
           "  --flash FILE         the flash starts with this file's bytes (a used board;\n"
           "                       the rest as --flash-fill says)\n"
           "  --save-flash FILE    write the flash to FILE each time a host finishes with\n"
           "                       the board\n"
           "  --restart-delay MS   RZ-510: the boot ROM is deaf this long after a restart\n"
           "  -v, --verbose        print what happens\n"
           "  -h, --help           this text\n";
}

bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options, std::string& error) {
    std::optional<size_t> infoLength;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // value, number and bytes share i by reference, so taking a value also moves the loop past
        // it.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // Reports both a missing value, through value, and a malformed or too large one, naming
        // the option and its maximum.
        auto number = [&](uint64_t max, uint64_t& out) {
            std::string text;
            if (!value(text)) return false;
            if (!ParseNumber(text, max, out)) {
                error = arg + ": '" + text + "' is not a number up to " + std::to_string(max);
                return false;
            }
            return true;
        };
        // The whole of a file named as the option's value.
        auto bytes = [&](std::vector<uint8_t>& out) {
            std::string path;
            if (!value(path)) return false;
            // Read in binary mode so every byte, newlines included, arrives as is.
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                error = arg + ": cannot read " + path;
                return false;
            }
            // A file that opens but is empty gives an empty vector without error.
            out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return true;
        };
        uint64_t v = 0;
        std::string text;
        // Options change options.config in place, so anything not given keeps TargetConfig's
        // default, and for single-valued options the last one wins.
        TargetConfig& c = options.config;
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "-v" || arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--part") {
            if (!value(text)) return false;
            const ChipSpec* chip = FindChip(text);
            if (!chip) {
                error = "--part: '" + text + "' is not a part this target can be";
                return false;
            }
            // The table's own name is stored, not the typed text.
            c.part = std::string(chip->name);
        } else if (arg == "--clock") {
            if (!number(UINT32_MAX, v) || v == 0) {
                // When number failed it has already set error, so this message covers a
                // well-formed 0.
                if (error.empty()) error = "--clock: the clock cannot be 0";
                return false;
            }
            c.clockHz = uint32_t(v);
        } else if (arg == "--boot-version") {
            // Values are range-checked before narrowing, so the casts below never truncate.
            if (!number(0xFFFF, v)) return false;
            c.bootVersion = uint16_t(v);
        } else if (arg == "--device-id") {
            if (!number(0xFFFF, v)) return false;
            c.deviceId = uint16_t(v);
        } else if (arg == "--customer-id") {
            if (!number(0xFF, v)) return false;
            c.customerId = uint8_t(v);
        } else if (arg == "--status") {
            if (!number(0xFF, v)) return false;
            c.statusByte = uint8_t(v);
        } else if (arg == "--locked") {
            c.protectedAtStart = true;
        } else if (arg == "--info") {
            if (!bytes(c.infoBlock)) return false;
        } else if (arg == "--info-length") {
            if (!number(4096, v)) return false;
            // Applied after the loop, so it works whether it comes before or after --info.
            infoLength = size_t(v);
        } else if (arg == "--noise") {
            if (!value(text)) return false;
            // ParseBytes clears the list first, so a repeated --noise replaces the list rather
            // than appending to it.
            if (!ParseBytes(text, c.syncNoise)) {
                error = "--noise: '" + text + "' is not a list of hexadecimal bytes";
                return false;
            }
        } else if (arg == "--silent") {
            c.silent = true;
        } else if (arg == "--fault") {
            if (!value(text)) return false;
            Fault fault;
            if (!ParseFault(text, fault)) {
                error = "--fault: '" + text + "' is not ACTION,command=C|block=N[,times=T][,ms=M][,skip=S]";
                return false;
            }
            // Faults stack in the order given, which is the order TakeFault searches.
            c.faults.push_back(fault);
        } else if (arg == "--reply-delay") {
            if (!number(600000, v)) return false;
            c.replyDelayMs = uint32_t(v);
        } else if (arg == "--paced") {
            c.paced = true;
        } else if (arg == "--fresh-board") {
            c.freshBoardAfterFinish = true;
        } else if (arg == "--flash-fill") {
            if (!number(0xFF, v)) return false;
            c.flashFill = uint8_t(v);
        } else if (arg == "--flash") {
            if (!bytes(c.flashStart)) return false;
        } else if (arg == "--save-flash") {
            // The path is only stored here; nothing is opened.
            if (!value(options.saveFlash)) return false;
        } else if (arg == "--restart-delay") {
            if (!number(600000, v)) return false;
            c.restartDelayMs = uint32_t(v);
        } else {
            // Positional arguments are not accepted: anything that is not an option is unknown.
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    // Truncates, or pads with 0xFF: --info-length 300 over the default 256-byte block appends 44
    // bytes of 0xFF.
    if (infoLength) options.config.infoBlock.resize(*infoLength, 0xFF);
    // Checked against the final part, so '--flash f --part X' is judged by X; a part FindChip does
    // not know skips the check.
    if (const ChipSpec* chip = FindChip(options.config.part); chip && options.config.flashStart.size() > chip->flashSize) {
        error = "--flash: the file holds " + std::to_string(options.config.flashStart.size()) + " bytes, more than the " +
                options.config.part + "'s flash (" + std::to_string(chip->flashSize) + ")";
        return false;
    }
    return true;
}

}  // namespace sim
