// Kelpie_AP's window under Wine works a virtual RZ-310 of this machine: the
// target's pseudo-terminal is a COM port of the prefix, and the window is
// driven through the layer's test driver by a program of the Windows build
// (window_update_driver.exe), on the display the Wine stage gives it
// (KELPIE_WINE_DISPLAY).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "cli/json_value.h"
#include "cli/kelpie_process.h"
#include "support/pattern.h"
#include "support/temp_dir.h"
#include "tools/sim/virtual_target.h"
#include "window/recipe_files.h"
#include "windows/wine_port.h"
#include "windows/wine_window_options.h"

namespace {

class WineWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(winetest::WindowRunOptions(options_, KELPIE_WINE, KELPIE_WINEPREFIX))
            << "the Wine stage names the display for the window";
        image_ = testsupport::Pattern(20000);
        file_ = dir_.File("image.bin");
        testsupport::WriteFile(file_, std::string(image_.begin(), image_.end()));
    }

    // The window's run of the scenario against the COM port; its output.
    clitest::Finished Drive(const std::string& scenario, const std::string& com, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {KELPIE_WINDOW_DRIVER, scenario, com};
        args.insert(args.end(), more.begin(), more.end());
        return clitest::RunKelpie(args, options_);
    }

    testsupport::TempDir dir_;
    // The one record a log holds, as kelpie.exe reads it back.
    void OnlyRecord(const std::string& log, clitest::Json& record) const {
        const clitest::Finished read = clitest::RunKelpie({KELPIE_EXE, "log", "--log", log, "--json"}, options_);
        ASSERT_EQ(read.ended.status, 0) << read.err;
        const std::optional<clitest::Json> doc = clitest::ParseJson(read.out);
        ASSERT_TRUE(doc.has_value()) << read.out;
        ASSERT_EQ((*doc)["count"].Int(), 1) << read.out;
        record = (*doc)["records"][0];
    }

    clitest::RunOptions options_;
    std::vector<uint8_t> image_;
    std::string file_;
};

TEST_F(WineWindow, UpdateTargetProgramsTheVirtualTarget) {
    sim::VirtualTarget target(sim::TargetConfig{});
    ASSERT_TRUE(target.Ok()) << target.Error();
    winetest::WinePort com(KELPIE_WINEPREFIX, target.PortPath());
    ASSERT_FALSE(com.Name().empty());
    const std::string picture = std::string(KELPIE_WINDOWS_BUILD_DIR) + "/screenshots/window_after_update.png";
    const std::string log = dir_.File("window.db");
    const clitest::Finished run = Drive("update", com.Name(), {file_, picture, log});
    ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("001 - Update Target =>Pass"), std::string::npos) << run.out;
    const std::vector<uint8_t> flash = target.Flash();
    ASSERT_GE(flash.size(), image_.size());
    EXPECT_TRUE(std::equal(image_.begin(), image_.end(), flash.begin())) << "the image is in flash";
    EXPECT_TRUE(std::filesystem::exists(picture));

    // The window kept its record of the pass, as on Linux; kelpie.exe reads it back.
    if (!KELPIE_WINDOWS_RECORDS) return;
    clitest::Json record;
    ASSERT_NO_FATAL_FAILURE(OnlyRecord(log, record));
    EXPECT_EQ(record["station"].string, "window-w");
    EXPECT_EQ(record["frontEnd"].string, "Kelpie_AP");
    EXPECT_EQ(record["name"].string, "ResultPass");
    EXPECT_EQ(record["port"].string, com.Name());
}

TEST_F(WineWindow, DumpInfoReadsTheBlockAndLeavesTheFlashAlone) {
    sim::VirtualTarget target(sim::TargetConfig{});
    ASSERT_TRUE(target.Ok()) << target.Error();
    winetest::WinePort com(KELPIE_WINEPREFIX, target.PortPath());
    const clitest::Finished run = Drive("dump", com.Name());
    ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("000 - Dump Info =>Pass"), std::string::npos) << run.out;
    EXPECT_EQ(target.Flash(), std::vector<uint8_t>(target.Flash().size(), 0xFF));
}

// The board never answers: the window asks for it to be powered on, and
// the same button, now Stop, ends the job without a session.
TEST_F(WineWindow, StopWhileWaitingForTheBoardEndsTheJob) {
    sim::TargetConfig config;
    config.silent = true;
    sim::VirtualTarget target(config);
    ASSERT_TRUE(target.Ok()) << target.Error();
    winetest::WinePort com(KELPIE_WINEPREFIX, target.PortPath());
    const clitest::Finished run = Drive("stop", com.Name(), {file_});
    ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Update Target =>Stop"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("button: Update Target"), std::string::npos) << "the button is back\n" << run.out;
    EXPECT_EQ(target.SessionCount(), 0u);
}

// A signed recipe in the window: it holds what it decided, answers the lock
// question itself, programs its image, its record names it, and closing it
// frees the controls again.
TEST_F(WineWindow, ASignedRecipeRunsUntilItIsClosed) {
    sim::VirtualTarget target(sim::TargetConfig{});
    ASSERT_TRUE(target.Ok()) << target.Error();
    winetest::WinePort com(KELPIE_WINEPREFIX, target.PortPath());
    ASSERT_FALSE(com.Name().empty());
    recipetest::RecipeFiles files(dir_.Path());
    files.TrustIn(dir_.Path());
    recipes::Recipe bench;
    bench.name = "bench-310";
    bench.version = "1.0";
    bench.part = "RZ-310";
    bench.images = {files.Image("bench.bin", std::string(image_.begin(), image_.end()), "0x0")};
    bench.eraseByFileSize = true;
    bench.lock = true;
    const std::string recipe = files.Write(bench, "bench.json");
    const std::string log = dir_.File("window.db");
    const std::string settings = dir_.File("Setting.ini");
    // The window starts on RZ-510: the recipe chooses its own part.
    testsupport::WriteFile(settings, "[Setting]\nLastPartNo=6\n[Log]\nTarget=" + log + "\nStation=window-w\n");
    const std::string picture = std::string(KELPIE_WINDOWS_BUILD_DIR) + "/screenshots/window_recipe";

    const clitest::Finished run = Drive("recipe", com.Name(), {settings, recipe, picture});
    ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
    const char* const said[] = {
        "title: norvale Kelpie v1.3.0.1 - recipe bench-310 1.0\n",
        "held: off off off off off off off off\nclose recipe: on\n",
        "title in Chinese: norvale Kelpie v1.3.0.1 - 配方 bench-310 1.0\n",
        "000 - Update Target =>Pass",
        "held after the job: off off off off off off off off\n",
        "closed: norvale Kelpie v1.3.0.1 | on on on on on on on on\n",
        "boxes: 0, insert-area dialogs: 0\n",
    };
    std::string out;  // its lines end in CR LF
    for (const char c : run.out)
        if (c != '\r') out += c;
    for (const char* line : said) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    const std::vector<uint8_t> flash = target.Flash();
    ASSERT_GE(flash.size(), image_.size());
    EXPECT_TRUE(std::equal(image_.begin(), image_.end(), flash.begin())) << "the recipe's image is in flash";
    EXPECT_TRUE(target.Protected()) << "the recipe answered the lock question Yes";
    for (const char* suffix : {".png", "_chinese.png"}) EXPECT_TRUE(std::filesystem::exists(picture + suffix)) << suffix;

    if (!KELPIE_WINDOWS_RECORDS) return;
    clitest::Json record;
    ASSERT_NO_FATAL_FAILURE(OnlyRecord(log, record));
    const clitest::Json& named = record["recipe"];
    EXPECT_EQ(named["name"].string, "bench-310");
    EXPECT_EQ(named["version"].string, "1.0");
    EXPECT_EQ(named["sha256"].string, recipes::RecipeHash(bench));
}

// A port that goes away mid-update is not here: Wine reports no error when
// the pseudo-terminal behind a COM port hangs up, so its reads just find
// silence; the Windows code's removal errors stay for a real port.

// A COM port the system does not have: the window says so, with the reason.
TEST_F(WineWindow, APortThatCannotBeOpenedSaysOptenComError) {
    const clitest::Finished run = Drive("dump", "COM250");
    ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Opten COM error"), std::string::npos) << run.out;
}

}  // namespace
