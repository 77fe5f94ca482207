// Installed into a fresh prefix, kelpie runs from there, finds its library
// and its man page and shell completions sit where man and the shells look.
#include <cstdlib>
#include <filesystem>

#include "cli_fixture.h"

namespace clitest {
namespace {

class Installed : public CliTest {};

TEST_F(Installed, RunsFromATemporaryPrefix) {
    const std::string prefix = dir_.File("prefix");
    const std::string command = std::string("'") + KELPIE_CMAKE_COMMAND + "' --install '" + KELPIE_BUILD_DIR +
                                "' --prefix '" + prefix + "' > '" + dir_.File("install.log") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::ReadFile(dir_.File("install.log"));
    const std::string program = prefix + "/bin/kelpie";
    ASSERT_TRUE(std::filesystem::exists(program));
    EXPECT_TRUE(std::filesystem::exists(prefix + "/share/man/man1/kelpie.1.gz"));
    EXPECT_TRUE(std::filesystem::exists(prefix + "/share/bash-completion/completions/kelpie"));
    EXPECT_TRUE(std::filesystem::exists(prefix + "/share/zsh/vendor-completions/_kelpie"));

    const Finished parts = RunKelpie({"parts"}, RunOptions().WithProgram(program));
    ASSERT_TRUE(parts.ended.exited);
    ASSERT_EQ(parts.ended.status, 0) << parts.err;
    EXPECT_NE(parts.out.find("RZ-510"), std::string::npos);

    // And it programs a board.
    const Bytes image = Pattern(4000, 41);
    const std::string bin = Write("app.bin", image);
    sim::VirtualTarget& target = Start();
    const Finished update = RunKelpie({"update", "-p", "RZ-310", "-P", target.PortPath(), "--no-lock", bin},
                                 RunOptions().WithProgram(program));
    EXPECT_EQ(update.ended.status, 0) << update.out << update.err;
    const Bytes flash = target.Flash();
    EXPECT_EQ(Bytes(flash.begin(), flash.begin() + long(image.size())), image);
}

}  // namespace
}  // namespace clitest
