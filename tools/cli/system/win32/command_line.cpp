/*
 * Rebuilds the arguments from the UTF-16 command line converted to UTF-8, so non-ASCII text
 * survives; argc and argv are used only when parsing fails.
 */
#include "tools/cli/system/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/utf.h"

namespace cli {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return {argv, argv + argc};
    std::vector<std::string> args;
    for (int k = 0; k < count; ++k) {
        const std::wstring arg = wide[k];
        args.push_back(platform::Utf16ToUtf8(std::u16string(arg.begin(), arg.end())));
    }
    LocalFree(wide);
    return args;
}

}  // namespace cli
