// libFuzzer target for the command line of dump, update, hex2bin, info, verify,
// read and erase: the first byte picks the command, the rest is split at NUL
// bytes into its arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/cli/options/job_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const cli::Catalogue catalogue;
    if (size == 0) return 0;
    static constexpr cli::Command kCommands[] = {cli::Command::Dump,   cli::Command::Update, cli::Command::Hex2Bin,
                                                 cli::Command::Info,   cli::Command::Verify, cli::Command::Read,
                                                 cli::Command::Erase};
    const cli::Command command = kCommands[data[0] % (sizeof kCommands / sizeof kCommands[0])];
    std::vector<std::string> args;
    std::string arg;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += char(data[i]);
        }
    }
    if (size > 1) args.push_back(arg);

    cli::JobOptions options;
    std::string error;
    if (!cli::ParseJobOptions(command, args, catalogue, options, error)) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    if (options.help) return 0;

    // What the commands rely on once a line is accepted.
    const bool read = command == cli::Command::Read;
    const bool dump = command == cli::Command::Dump || command == cli::Command::Info || read ||
                      command == cli::Command::Erase;
    const bool hex2bin = command == cli::Command::Hex2Bin;
    if (!hex2bin && (!options.part || options.ports.empty())) __builtin_trap();
    if (!dump && options.images.empty()) __builtin_trap();
    if (hex2bin && options.output.empty()) __builtin_trap();
    if (dump && !options.images.empty()) __builtin_trap();
    if (read && (options.output.empty() || options.ports.size() != 1)) __builtin_trap();
    // A range is never empty and never leaves the part's flash.
    if (options.range && (options.range->end <= options.range->start || !options.part ||
                          options.range->end > options.part->flashSize))
        __builtin_trap();
    for (size_t a = 0; a < options.ports.size(); ++a) {
        if (options.ports[a].empty()) __builtin_trap();
        for (size_t b = a + 1; b < options.ports.size(); ++b)
            if (options.ports[a] == options.ports[b]) __builtin_trap();
    }
    for (const cli::ImageArg& image : options.images)
        if (image.path.empty() || image.text.empty()) __builtin_trap();
    if (options.language != 0 && options.language != 1) __builtin_trap();
    if (options.baudRate < 0 || options.checkRate <= 0) __builtin_trap();
    for (int32_t option : options.options)
        if (option != 0 && option != 1) __builtin_trap();
    return 0;
}
