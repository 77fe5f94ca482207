// The commands of kelpie; each takes its own arguments (without the command
// word) and returns the process's exit status.
#pragma once

#include <string>
#include <vector>

namespace cli {

using Arguments = std::vector<std::string>;

int PartsCommand(const Arguments& args);
int PortsCommand(const Arguments& args);
int DumpCommand(const Arguments& args);
int UpdateCommand(const Arguments& args);
int InfoCommand(const Arguments& args);
int Hex2BinCommand(const Arguments& args);
int VerifyCommand(const Arguments& args);
int ReadCommand(const Arguments& args);
int EraseCommand(const Arguments& args);
int VersionCommand(const Arguments& args);
int LogCommand(const Arguments& args);

// "kelpie: <text>" on standard error, then the exit status for a wrong command line.
int UsageError(const std::string& text, const char* usage);
// "kelpie: <text>" on standard error, and the error document or event a
// script asked for; returns `status`.
int ErrorExit(const std::string& text, int status);
int RecipeCommand(const Arguments& args);

}  // namespace cli
