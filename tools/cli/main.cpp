// kelpie: program and inspect targets from the command line, over the same
// library and code buffer as the desktop program.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/cli/commands.h"
#include "tools/cli/exit_status.h"
#include "tools/cli/help_texts.h"
#include "tools/cli/interrupts.h"
#include "tools/cli/json.h"

namespace cli {
namespace {

// A script that asked for JSON gets JSON even when its command line is wrong.
bool jsonAsked = false;

bool AsksForJson(const Arguments& args) {
    for (const std::string& arg : args) {
        if (arg == "--") return false;
        if (arg == "--json") return true;
    }
    return false;
}

// "kelpie dump" of "usage: kelpie dump --part ...", "kelpie" of the main usage.
std::string CommandOf(const char* usage) {
    const std::string line(usage, std::strcspn(usage, "\n"));
    const std::string prefix = "usage: kelpie ";
    if (line.rfind(prefix, 0) != 0) return "kelpie";
    const std::string word = line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size());
    return word.empty() || word[0] == '<' ? "kelpie" : "kelpie " + word;
}

}  // namespace

// The reason and where to read more: the whole help would push the reason
// off the screen.
int UsageError(const std::string& text, const char* usage) {
    std::fprintf(stderr, "kelpie: %s\ntry '%s --help'\n", text.c_str(), CommandOf(usage).c_str());
    if (jsonAsked)
        std::printf("%s\n", json::Object().String("error", text).Int("exitStatus", kExitUsage).Text().c_str());
    return kExitUsage;
}

}  // namespace cli

int main(int argc, char** argv) {
    cli::IgnoreBrokenPipes();
    if (argc < 2) return cli::UsageError("a command is missing", cli::MainUsage());
    const std::string command = argv[1];
    const cli::Arguments args(argv + 2, argv + argc);
    cli::jsonAsked = cli::AsksForJson(args);
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(cli::MainUsage(), stdout);
        return cli::kExitPass;
    }
    if (command == "--version" || command == "-V") return cli::VersionCommand(args);
    if (command == "parts") return cli::PartsCommand(args);
    if (command == "ports") return cli::PortsCommand(args);
    if (command == "dump") return cli::DumpCommand(args);
    if (command == "update") return cli::UpdateCommand(args);
    if (command == "info") return cli::InfoCommand(args);
    if (command == "hex2bin") return cli::Hex2BinCommand(args);
    if (command == "log") return cli::LogCommand(args);
    return cli::UsageError("unknown command '" + command + "'", cli::MainUsage());
}
