// Kelpie_AP's window under Wine programs a virtual RZ-310 of this machine:
// the target's pseudo-terminal is a COM port of the prefix, and the window
// is driven through the layer's test driver by a program of the Windows
// build, on the display the Wine stage gives it (KELPIE_WINE_DISPLAY).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "cli/json_value.h"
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
    const std::string log = dir.File("window.db");
    const clitest::Finished run =
        clitest::RunKelpie({KELPIE_WINDOW_DRIVER, com.Name(), file, picture, log}, options);
    ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("001 - Update Target =>Pass"), std::string::npos) << run.out;
    const std::vector<uint8_t> flash = target.Flash();
    ASSERT_GE(flash.size(), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin())) << "the image is in flash";
    EXPECT_TRUE(std::filesystem::exists(picture));

    // The window kept its record of the pass, as on Linux; kelpie.exe reads it back.
    if (!KELPIE_WINDOWS_RECORDS) return;
    const clitest::Finished read = clitest::RunKelpie({KELPIE_EXE, "log", "--log", log, "--json"}, options);
    ASSERT_EQ(read.ended.status, 0) << read.err;
    const std::optional<clitest::Json> doc = clitest::ParseJson(read.out);
    ASSERT_TRUE(doc.has_value()) << read.out;
    ASSERT_EQ((*doc)["count"].Int(), 1) << read.out;
    const clitest::Json& record = (*doc)["records"][0];
    EXPECT_EQ(record["station"].string, "window-w");
    EXPECT_EQ(record["frontEnd"].string, "Kelpie_AP");
    EXPECT_EQ(record["name"].string, "ResultPass");
    EXPECT_EQ(record["port"].string, com.Name());
}

}  // namespace
