// kelpie-sim as people without a board use it: a used board's flash to start
// from, and the flash in a file each time a host finishes with the board.
#include <poll.h>
#include <sys/stat.h>

#include <filesystem>

#include "cli_fixture.h"

namespace clitest {
namespace {

class SimProcess : public CliTest {
protected:
    // The saved flash once it is `size` bytes, within a bound.
    std::string SavedFlash(const std::string& path, size_t size) {
        for (int i = 0; i < 3000; ++i) {
            std::error_code ec;
            if (std::filesystem::file_size(path, ec) == size && !ec) return testsupport::ReadFile(path);
            poll(nullptr, 0, 10);
        }
        return {};
    }
};

// Erasing only what the image needs leaves the rest of the board as it was:
// the file the target writes shows both.
TEST_F(SimProcess, StartsFromAUsedBoardAndSavesWhatTheHostLeft) {
    const Bytes used = Pattern(0x7800, 61);
    const Bytes image = Pattern(0x900, 62);
    const std::string app = Write("app.bin", image);
    const std::string runtime = dir_.File("run");
    std::filesystem::create_directory(runtime);
    chmod(runtime.c_str(), 0700);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        Bytes rest;  // what the board holds past the erased pages
    };
    const std::vector<Case> cases = {
        {"from a file", {"--flash", Write("used.bin", used)}, Bytes(used.begin() + 0xC00, used.end())},
        {"filled with a byte", {"--flash-fill", "0"}, Bytes(0x7800 - 0xC00, 0x00)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string saved = dir_.File(std::string("saved-") + c.args[0].substr(2) + ".bin");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--save-flash", saved});
        KelpieProcess sim(args, RunOptions().WithRuntime(runtime).WithProgram(KELPIE_SIM_PATH));
        ASSERT_TRUE(sim.WaitForOutput("Ctrl+C stops"));
        const std::string port = sim.Out().substr(0, sim.Out().find('\n'));
        const Finished run =
            RunKelpie({"update", "-p", "RZ-310", "-P", port, "--no-lock", "--erase-by-file-size", "--no-log", app});
        ASSERT_EQ(run.ended.status, 0) << run.out << run.err;
        const std::string flash = SavedFlash(saved, 0x7800);
        ASSERT_EQ(flash.size(), 0x7800u);
        EXPECT_TRUE(flash.compare(0, image.size(), std::string(image.begin(), image.end())) == 0);
        // The erase goes by the part's 1 KiB pages: the image's last page is
        // erased to its end, and the board's old bytes follow.
        EXPECT_TRUE(flash.compare(image.size(), 0xC00 - image.size(), std::string(0xC00 - image.size(), '\xFF')) == 0);
        EXPECT_TRUE(flash.compare(0xC00, std::string::npos, std::string(c.rest.begin(), c.rest.end())) == 0);
        sim.Signal(SIGINT);
        EXPECT_EQ(sim.Wait().status, 0);
    }
    // A file larger than the part's flash is no board of it.
    const Finished big =
        RunKelpie({"--flash", Write("big.bin", Pattern(0x7801, 63))}, RunOptions().WithProgram(KELPIE_SIM_PATH));
    EXPECT_EQ(big.ended.status, 2);
    EXPECT_NE(big.err.find("--flash: the file holds 30721 bytes, more than the RZ-310's flash (30720)"),
              std::string::npos)
        << big.err;
}

}  // namespace
}  // namespace clitest
