// kelpie: program and inspect targets from the command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/cli/commands.h"

namespace {

void Usage(FILE* out) {
    std::fputs("usage: kelpie <command> [options]\n\n"
               "commands:\n"
               "  parts    list the parts the library can program\n"
               "  demo     show what the library offers\n\n"
               "'kelpie <command> --help' tells more.\n",
               out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage(stderr);
        return 2;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        Usage(stdout);
        return 0;
    }
    if (command == "parts" || command == "demo") return cli::PartsCommand(argc - 1, argv + 1);
    std::fprintf(stderr, "kelpie: unknown command '%s'\n", command.c_str());
    Usage(stderr);
    return 2;
}
