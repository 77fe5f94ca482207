// What the end-to-end cases of kelpie.exe under Wine share: the Linux
// front-end tests' fixture, with kelpie.exe run through Wine in a prefix of
// the Windows build's.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "windows/wine_port.h"

namespace clitest {

inline const std::string kPrefix = KELPIE_WINEPREFIX;
// Whether the Windows build under test keeps production records.
inline constexpr bool kWindowsRecords = KELPIE_WINDOWS_RECORDS;

class WineCli : public CliTest {
protected:
    // Image files live on Linux; Wine's drive Z: is the Linux root, so a path
    // starting with '/' is the same file to kelpie.exe.
    WineCli() { chmod(dir_.Path().c_str(), 0700); }

    RunOptions Wine() const {
        RunOptions options;
        options.program = KELPIE_WINE;
        for (const std::string& entry : winetest::WineEnvironment(kPrefix)) options.WithEnv(entry);
        return options;
    }
    Finished Run(std::vector<std::string> args, RunOptions options) const {
        args.insert(args.begin(), KELPIE_EXE);
        return RunKelpie(args, options);
    }
    Finished Run(const std::vector<std::string>& args) const { return Run(args, Wine()); }

    static void ExpectProgrammed(const sim::VirtualTarget& target, const Bytes& image) {
        const Bytes flash = target.Flash();
        ASSERT_GE(flash.size(), image.size());
        EXPECT_EQ(Bytes(flash.begin(), flash.begin() + long(image.size())), image);
        EXPECT_EQ(Bytes(flash.begin() + long(image.size()), flash.end()), Bytes(flash.size() - image.size(), 0xFF));
    }
};

}  // namespace clitest
