// How the Linux suites run a window program of the Windows build: Wine's
// loader with the prefix's environment, on the display the Wine stage names
// (KELPIE_WINE_DISPLAY). False when the stage named none.
#pragma once

#include <cstdlib>
#include <string>

#include "cli/kelpie_process.h"
#include "windows/wine_port.h"

namespace winetest {

inline bool WindowRunOptions(clitest::RunOptions& options, const std::string& wine, const std::string& prefix) {
    const char* display = std::getenv("KELPIE_WINE_DISPLAY");
    if (!display || !*display) return false;
    options.program = wine;
    for (const std::string& entry : WineEnvironment(prefix)) options.WithEnv(entry);
    options.WithEnv(std::string("DISPLAY=") + display);
    return true;
}

}  // namespace winetest
