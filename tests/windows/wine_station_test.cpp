// The station view of Kelpie_AP under Wine: virtual targets of this machine,
// each behind a COM port of the prefix, ticked as sockets in Setting.ini and
// run from the view by a program of the Windows build (station_driver.exe),
// on the display the Wine stage gives it (KELPIE_WINE_DISPLAY).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "cli/json_value.h"
#include "cli/kelpie_process.h"
#include "support/pattern.h"
#include "support/temp_dir.h"
#include "tools/sim/virtual_target.h"
#include "windows/wine_port.h"
#include "windows/wine_window_options.h"

namespace {

// Delays the target by delayMs when it reaches block blockIndex. It is used to keep a socket busy:
// 1.5 s to be seen mid-run, 60 s to still be running when stopped.
sim::Fault SlowBlock(uint32_t blockIndex, uint32_t delayMs) {
    sim::Fault f;
    f.on = sim::Fault::On::Block;
    f.blockIndex = blockIndex;
    f.action = sim::FaultAction::Delay;
    f.delayMs = delayMs;
    return f;
}

class WineStation : public ::testing::Test {
protected:
    void SetUp() override {
        // Fills options_ for running windowed programs under the Wine stage. Without it, no driver
        // or kelpie.exe run in this fixture can start.
        ASSERT_TRUE(winetest::WindowRunOptions(options_, KELPIE_WINE, KELPIE_WINEPREFIX))
            << "the Wine stage names the display for the window";
        image_ = testsupport::Pattern(5000);
        file_ = dir_.File("image.bin");
        testsupport::WriteFile(file_, std::string(image_.begin(), image_.end()));
        log_ = dir_.File("line.db");
        settings_ = dir_.File("Setting.ini");
    }

    // One target per config, each behind a COM port, all ticked as sockets.
    void StartTargets(const std::vector<sim::TargetConfig>& configs) {
        std::string sockets;
        for (const sim::TargetConfig& config : configs) {
            targets_.push_back(std::make_unique<sim::VirtualTarget>(config));
            // An ASSERT here only leaves StartTargets, not the test, so the caller goes on with
            // fewer targets and ports.
            ASSERT_TRUE(targets_.back()->Ok()) << targets_.back()->Error();
            ports_.push_back(std::make_unique<winetest::WinePort>(KELPIE_WINEPREFIX, targets_.back()->PortPath()));
            ASSERT_FALSE(ports_.back()->Name().empty());
            // Ports are joined with '|', for example "COM5|COM6|COM7|COM8".
            sockets += (sockets.empty() ? "" : "|") + ports_.back()->Name();
        }
        // Setting.ini ticks these sockets and points the log at line.db under station "line-w". It
        // is rewritten on every call.
        testsupport::WriteFile(settings_, "[Log]\nTarget=" + log_ + "\nStation=line-w\n[Station]\nSockets=" + sockets + "\n");
    }

    // The driver's run; its output with Windows' line ends made plain.
    clitest::Finished Drive(const std::string& mode, const std::string& picture) {
        // The driver takes the mode, the settings, the image and the path for its screenshots.
        clitest::Finished run = clitest::RunKelpie({KELPIE_STATION_DRIVER, mode, settings_, file_, Picture(picture)}, options_);
        // With '\r' removed, the expected strings can use "\n" alone.
        std::erase(run.out, '\r');
        return run;
    }
    static std::string Picture(const std::string& name) {
        return std::string(KELPIE_WINDOWS_BUILD_DIR) + "/screenshots/" + name;
    }
    // "tile i: COMn | state | detail | counts" as the driver printed it, after `section`.
    std::string Tile(const std::string& out, size_t i, const std::string& section = "ended") const {
        // The search starts at the section's header line, so the same tile is read from "ended",
        // "in Chinese", "stopped" or "others ended". If the header or the tile is missing, an
        // empty string comes back.
        const size_t from = out.find(section + "\n");
        if (from == std::string::npos) return {};
        // ports_[i] must exist, so i indexes a started socket.
        const std::string head = "tile " + std::to_string(i) + ": " + ports_[i]->Name() + " | ";
        const size_t at = out.find(head, from);
        if (at == std::string::npos) return {};
        const size_t start = at + head.size();
        // Text after the "COMn | " prefix, up to the end of the line. For example, "Pass | Click
        // to start | Passed 1   Failed 0".
        return out.substr(start, out.find('\n', start) - start);
    }
    bool Programmed(size_t i) const {
        // Waits up to 30 s for the target to count at least one finish, then compares only the
        // image's length of flash.
        if (!targets_[i]->WaitUntil([](const sim::TargetView& v) { return v.finishes >= 1; },
                                    std::chrono::seconds(30)))
            return false;
        const std::vector<uint8_t> flash = targets_[i]->Flash();
        return flash.size() >= image_.size() && std::equal(image_.begin(), image_.end(), flash.begin());
    }
    // The records the window kept, as kelpie.exe reads them back.
    std::optional<clitest::Json> Records() const {
        // The records are read back with kelpie.exe under the same run options as the window.
        const clitest::Finished read = clitest::RunKelpie({KELPIE_EXE, "log", "--log", log_, "--json"}, options_);
        EXPECT_EQ(read.ended.status, 0) << read.err;
        return clitest::ParseJson(read.out);
    }

    testsupport::TempDir dir_;
    clitest::RunOptions options_;
    std::vector<uint8_t> image_;
    std::string file_, log_, settings_;
    std::vector<std::unique_ptr<sim::VirtualTarget>> targets_;
    std::vector<std::unique_ptr<winetest::WinePort>> ports_;
};

TEST_F(WineStation, FourAndEightSocketsEachProgramTheirBoard) {
    // The same fixture runs twice, first with 4 sockets, then with 8. The clean-up at the end of
    // the loop body lets the second round start empty.
    for (size_t n : {4u, 8u}) {
        SCOPED_TRACE(n);
        std::vector<sim::TargetConfig> configs(n);
        // Only the last socket is slowed, so the mid-run picture shows it still working after the
        // others are done.
        configs.back().faults = {SlowBlock(1, 1500)};  // seen mid-run with the others done
        StartTargets(configs);
        const std::string picture = "station_" + std::to_string(n);
        const clitest::Finished run = Drive("run", picture);
        ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(Tile(run.out, i), "Pass | Click to start | Passed 1   Failed 0") << run.out;
            EXPECT_EQ(Tile(run.out, i, "in Chinese"), "通过 | 单击开始 | 通过 1   失败 0") << run.out;
            EXPECT_TRUE(Programmed(i)) << i;
            // The driver answers the lock question No, so no target may end protected.
            EXPECT_FALSE(targets_[i]->Protected()) << "the lock question was answered No";
        }
        const std::string N = std::to_string(n);
        EXPECT_NE(run.out.find("totals: Boards " + N + "   Passed " + N + "   Failed 0\nyield: Yield 100.0 %\n"),
                  std::string::npos) << run.out;
        EXPECT_NE(run.out.find("boxes: 1\n"), std::string::npos) << "the lock question, once for the run";
        // The mid-run picture is taken when the run shows one (a loaded machine may not).
        for (const char* shot : {"_end.png", "_chinese.png"})
            EXPECT_TRUE(std::filesystem::exists(Picture(picture + shot))) << shot;
        if (KELPIE_WINDOWS_RECORDS) {
            const std::optional<clitest::Json> doc = Records();
            ASSERT_TRUE(doc.has_value());
            // The count must be exactly n, one record per board of this round.
            ASSERT_EQ((*doc)["count"].Int(), static_cast<long long>(n));
            std::set<std::string> ports;
            for (size_t i = 0; i < n; ++i) {
                EXPECT_EQ((*doc)["records"][i]["name"].string, "ResultPass");
                EXPECT_EQ((*doc)["records"][i]["station"].string, "line-w");
                ports.insert((*doc)["records"][i]["port"].string);
            }
            EXPECT_EQ(ports.size(), n) << "one record per socket";
        }
        // Removing the log keeps the 8-socket round from counting the 4 records of the first.
        std::filesystem::remove(log_);
        targets_.clear();
        // Destroying the ports removes their dosdevices links, so the next round can claim those
        // COM numbers again.
        ports_.clear();
    }
}

TEST_F(WineStation, AFailingBoardKeepsItsReasonInEitherLanguage) {
    std::vector<sim::TargetConfig> configs(4);
    sim::Fault erase;
    erase.on = sim::Fault::On::Command;
    erase.command = 0x01;
    erase.action = sim::FaultAction::Fail;
    // Only the second board fails, on command 0x01, so three of four pass and the yield is 75.0 %.
    configs[1].faults = {erase};
    StartTargets(configs);
    const clitest::Finished run = Drive("run", "station_failed_board");
    ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
    EXPECT_EQ(Tile(run.out, 1), "Fail | Erase error | Passed 0   Failed 1") << run.out;
    EXPECT_EQ(Tile(run.out, 1, "in Chinese"), "失败 | 擦除错误 | 通过 0   失败 1") << run.out;
    EXPECT_EQ(Tile(run.out, 0), "Pass | Click to start | Passed 1   Failed 0") << run.out;
    EXPECT_NE(run.out.find("yield: Yield 75.0 %\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("yield: 良率 75.0 %\n"), std::string::npos) << run.out;
}

TEST_F(WineStation, StopAllEndsEverySocketMidRun) {
    std::vector<sim::TargetConfig> configs(4);
    // A 60 s delay keeps all four runs in progress when the driver stops them. No tile may count a
    // pass or a fail.
    for (auto& c : configs) c.faults = {SlowBlock(1, 60000)};
    StartTargets(configs);
    const clitest::Finished run = Drive("stop", "station_stop");
    ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Tile(run.out, i, "stopped"), "Stopped | Click to start | Passed 0   Failed 0") << run.out;
}

TEST_F(WineStation, ASocketWithoutABoardSaysSoWhileTheOthersFinish) {
    std::vector<sim::TargetConfig> configs(4);
    // The silent target answers nothing. Its tile must stay waiting while the other three pass,
    // and no session may ever open on it.
    configs[2].silent = true;
    StartTargets(configs);
    const clitest::Finished run = Drive("absent=2", "station_no_board");
    ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
    EXPECT_EQ(Tile(run.out, 2, "others ended"), "Waiting for a board | Click to stop | Passed 0   Failed 0") << run.out;
    for (size_t i : {0u, 1u, 3u}) EXPECT_EQ(Tile(run.out, i, "others ended").substr(0, 4), "Pass") << run.out;
    EXPECT_EQ(targets_[2]->SessionCount(), 0u);
}

TEST_F(WineStation, TheTickedSocketsAndTheViewComeBackAfterARestart) {
    StartTargets(std::vector<sim::TargetConfig>(2));
    const clitest::Finished run = Drive("restart", "unused");
    ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
    // Two sockets are ticked before the restart and one after, and the one left is the second
    // port.
    EXPECT_NE(run.out.find("sockets before: 2\nsockets after: 1\nsocket 0: " + ports_[1]->Name() + "\nmain window: back\n"),
              std::string::npos)
        << run.out;
}

}  // namespace
