// kelpie --version: this program's version and that of the library it loaded,
// which may be another build than the one kelpie came with.
#include <cstdio>

#include "kelpie_api.h"
#include "lib/version.h"
#include "tools/cli/commands/commands.h"
#include "tools/cli/output/console_text.h"
#include "tools/cli/output/exit_status.h"

namespace cli {

namespace {

// The library's file as this system names it.
#ifdef _WIN32
constexpr const char* kLibraryFile = "Kelpie_DLL.dll";
#else
constexpr const char* kLibraryFile = "libKelpie_DLL.so";
#endif

}  // namespace

int VersionCommand(const Arguments&) {
    uint32_t version = 0;
    GetDLLInfo(&version);
    Print(stdout, "kelpie %s\n%s %u.%u.%u.%u\n", KELPIE_PRODUCT_VERSION_TEXT, kLibraryFile, version >> 24,
                (version >> 16) & 0xFF, (version >> 8) & 0xFF, version & 0xFF);
    return kExitPass;
}

}  // namespace cli
