// Executables built in the test by the Arm toolchain: a C file of named byte
// arrays, laid out by a linker script of the test's own.
#pragma once

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace testsupport {

// Arrays with known bytes, each in a section of its own, and a .data and a
// .bss as a program has them: .a 16 bytes A0.., .b 8 bytes B0.., .c 16 bytes
// C0.., .data 4 bytes D0.., .bss 64 bytes.
inline const char* const kElfArrays = R"(
__attribute__((section(".a"), used)) const unsigned char a[16] = {
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
__attribute__((section(".b"), used)) const unsigned char b[8] = {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7};
__attribute__((section(".c"), used)) const unsigned char c[16] = {
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF};
__attribute__((used)) unsigned char d[4] = {0xD0, 0xD1, 0xD2, 0xD3};
__attribute__((used)) unsigned char zeros[64];
)";

// Compiles `source` for a Cortex-M0 and links it with `script` into
// folder/name; empty when the toolchain failed (its words are in `log`).
// Overlapping sections are let through: refusing them is the reader's job.
inline std::string BuildArmElf(const std::string& gcc, const TempDir& folder, const std::string& name,
                               const std::string& script, const std::string& source, std::string& log,
                               const std::string& extraFlags = "") {
    const std::string c = folder.File(name + ".c");
    const std::string ld = folder.File(name + ".ld");
    const std::string out = folder.File(name);
    const std::string messages = folder.File(name + ".log");
    WriteFile(c, source);
    WriteFile(ld, script);
    const std::string command = "'" + gcc + "' -mcpu=cortex-m0 -mthumb -O1 -nostdlib -nostartfiles " + extraFlags +
                                " -Wl,--no-check-sections -Wl,-T,'" + ld + "' -o '" + out + "' '" + c + "' >'" +
                                messages + "' 2>&1";
    const int status = std::system(command.c_str());
    log = ReadFile(messages);
    return status == 0 ? out : std::string();
}

}  // namespace testsupport
