// kelpie: program and inspect targets from the command line, over the same
// library and code buffer as the desktop program.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/cli/commands/commands.h"
#include "tools/cli/commands/help_texts.h"
#include "tools/cli/output/console_text.h"
#include "tools/cli/output/event_stream.h"
#include "tools/cli/output/exit_status.h"
#include "tools/cli/output/json.h"
#include "tools/cli/system/command_line.h"
#include "tools/cli/system/interrupts.h"
#include "tools/cli/system/open_files.h"

namespace cli {
namespace {

// A script that asked for JSON (or for events) gets it even when its
// command line is wrong.
bool jsonAsked = false;
bool eventsAsked = false;

bool Asks(const Arguments& args, const char* option) {
    for (const std::string& arg : args) {
        if (arg == "--") return false;
        if (arg == option) return true;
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
    Print(stderr, "kelpie: %s\ntry '%s --help'\n", text.c_str(), CommandOf(usage).c_str());
    // The error event has the document's "error" and "exitStatus" too.
    if (eventsAsked)
        Print(stdout, "%s\n", EventStream::ErrorLine(text, kExitUsage).c_str());
    else if (jsonAsked)
        Print(stdout, "%s\n", json::Object().String("error", text).Int("exitStatus", kExitUsage).Text().c_str());
    return kExitUsage;
}

int ErrorExit(const std::string& text, int status) {
    Print(stderr, "kelpie: %s\n", text.c_str());
    if (eventsAsked)
        Print(stdout, "%s\n", EventStream::ErrorLine(text, status).c_str());
    else if (jsonAsked)
        Print(stdout, "%s\n", json::Object().String("error", text).Int("exitStatus", status).Text().c_str());
    return status;
}

namespace {

// Empty when everything written to the stream reached it, else why not.
std::string Closed(FILE* stream) {
    const bool failedBefore = std::ferror(stream) != 0;
    errno = 0;
    if (std::fflush(stream) != 0) return std::strerror(errno);
    const int flushed = errno;
    if (std::fclose(stream) != 0) return std::strerror(errno);
    if (failedBefore) return flushed ? std::strerror(flushed) : "an earlier write failed";
    return "";
}

// A command whose output did not arrive has not done its job, whatever it was:
// a script reading a full disk's file must not take it for the answer.
int CheckedExit(int status) {
    const std::string out = Closed(stdout);
    if (!out.empty()) Print(stderr, "kelpie: standard output could not be written: %s\n", out.c_str());
    const std::string err = Closed(stderr);
    return out.empty() && err.empty() ? status : kExitOutputLost;
}

// Options every command takes may come before the command too ("kelpie
// --lang zh parts"); they go to the command after its own arguments (a
// subcommand such as "recipe make" stays first), before any "--".
void TakeLeadingOptions(Arguments& all) {
    Arguments leading;
    while (!all.empty()) {
        const std::string& a = all.front();
        if (a == "--lang" && all.size() > 1) {
            leading.insert(leading.end(), {a, all[1]});
            all.erase(all.begin(), all.begin() + 2);
        } else if (a.starts_with("--lang=") || a == "--json" || a == "--events" || a == "--quiet" || a == "-q") {
            leading.push_back(a);
            all.erase(all.begin());
        } else {
            break;
        }
    }
    if (leading.empty() || all.empty()) return;
    const auto dashes = std::find(all.begin() + 1, all.end(), "--");
    all.insert(dashes, leading.begin(), leading.end());
}

int Run(int argc, char** argv) {
    Arguments all(argv + 1, argv + argc);
    TakeLeadingOptions(all);
    if (all.empty()) return UsageError("a command is missing", MainUsage());
    const std::string command = all.front();
    const Arguments args(all.begin() + 1, all.end());
    jsonAsked = Asks(args, "--json");
    eventsAsked = Asks(args, "--events");
    if (command == "--help" || command == "-h" || command == "help") {
        Write(stdout, MainUsage());
        return kExitPass;
    }
    if (command == "--version" || command == "-V") return VersionCommand(args);
    if (command == "parts") return PartsCommand(args);
    if (command == "ports") return PortsCommand(args);
    if (command == "dump") return DumpCommand(args);
    if (command == "update") return UpdateCommand(args);
    if (command == "info") return InfoCommand(args);
    if (command == "hex2bin") return Hex2BinCommand(args);
    if (command == "verify") return VerifyCommand(args);
    if (command == "read") return ReadCommand(args);
    if (command == "erase") return EraseCommand(args);
    if (command == "log") return LogCommand(args);
    if (command == "recipe") return RecipeCommand(args);
    return UsageError("unknown command '" + command + "'", MainUsage());
}

}  // namespace
}  // namespace cli

int main(int argc, char** argv) {
    cli::ReserveStandardStreams();
    cli::IgnoreBrokenPipes();
    std::vector<std::string> args = cli::CommandLineArguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    return cli::CheckedExit(cli::Run(int(args.size()), pointers.data()));
}
