// Kelpie_AP's window under Wine programs a virtual RZ-310 of this machine:
// the target's pseudo-terminal is a COM port of the prefix, and the window
// is driven through the layer's test driver by a program of the Windows
// build, on the display the Wine stage gives it (KELPIE_WINE_DISPLAY).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "cli/kelpie_process.h"
#include "support/pattern.h"
#include "support/temp_dir.h"
#include "tools/sim/virtual_target.h"
#include "windows/wine_port.h"

namespace {

TEST(WineWindow, UpdateTargetProgramsTheVirtualTarget) {
    const char* display = std::getenv("KELPIE_WINE_DISPLAY");
    ASSERT_TRUE(display && *display) << "the Wine stage names the display for the window";
    sim::VirtualTarget target(sim::TargetConfig{});
    ASSERT_TRUE(target.Ok()) << target.Error();
    winetest::WinePort com(KELPIE_WINEPREFIX, target.PortPath());
    ASSERT_FALSE(com.Name().empty());
    testsupport::TempDir dir;
    const std::vector<uint8_t> image = testsupport::Pattern(20000);
    const std::string file = dir.File("image.bin");
    testsupport::WriteFile(file, std::string(image.begin(), image.end()));

    clitest::RunOptions options;
    options.program = KELPIE_WINE;
    for (const std::string& entry : winetest::WineEnvironment(KELPIE_WINEPREFIX)) options.WithEnv(entry);
    options.WithEnv(std::string("DISPLAY=") + display);
    const std::string picture = std::string(KELPIE_WINDOWS_BUILD_DIR) + "/screenshots/window_after_update.png";
    const clitest::Finished run =
        clitest::RunKelpie({KELPIE_WINDOW_DRIVER, com.Name(), file, picture}, options);
    ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("001 - Update Target =>Pass"), std::string::npos) << run.out;
    const std::vector<uint8_t> flash = target.Flash();
    ASSERT_GE(flash.size(), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin())) << "the image is in flash";
    EXPECT_TRUE(std::filesystem::exists(picture));
}

}  // namespace
