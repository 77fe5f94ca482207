// kelpie-sim as people run it: a separate process that prints its port,
// announces it, serves, and cleans up on SIGTERM.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host_client.h"
#include "support/temp_dir.h"

namespace {

using namespace simtest;

// A spawned kelpie-sim with the read end of a pipe attached to its standard output; pid -1 means
// spawning failed.
struct Process {
    pid_t pid = -1;
    int out = -1;  // its standard output
};

Process Spawn(const std::vector<std::string>& args, const std::string& runtimeDir) {
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child except the write end, which dup2 installs as
    // the child's standard output.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<std::string> argStrings{KELPIE_SIM_PATH};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child gets only XDG_RUNTIME_DIR, pointing at the test's folder, so its announcement
    // lands there.
    std::string env = "XDG_RUNTIME_DIR=" + runtimeDir;
    char* envp[] = {env.data(), nullptr};
    Process p;
    if (posix_spawn(&p.pid, KELPIE_SIM_PATH, &actions, nullptr, argv.data(), envp) != 0) p.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end, so reads see end of file once the child's output closes.
    close(pipeFds[1]);
    p.out = pipeFds[0];
    return p;
}

// Reads one byte at a time, waiting up to 10 s for each. It stops on timeout, end of file or
// error, and with firstLineOnly at the first newline, which is left out.
std::string ReadAll(int fd, bool firstLineOnly) {
    std::string text;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break;
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n <= 0) break;
        if (firstLineOnly && c == '\n') break;
        text += c;
    }
    return text;
}

// The exit status, or -1 when it has not ended within ten seconds.
int WaitExit(pid_t pid) {
    // Checks every 10 ms without blocking, and a process ended by a signal reports 128. On timeout
    // the process is killed and reaped, so none is left behind.
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        poll(nullptr, 0, 10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST(SimProgram, PrintsAnnouncesServesAndCleansUp) {
    testsupport::TempDir dir;
    const Process p = Spawn({"--part", "RZ-320", "--clock", "12000000"}, dir.Path().string());
    ASSERT_GT(p.pid, 0);
    // The first line the program prints is its pseudo-terminal path.
    const std::string port = ReadAll(p.out, true);
    ASSERT_TRUE(port.starts_with("/dev/pts/")) << port;

    const std::string file = (dir.Path() / "kelpie" / ("sim-" + std::to_string(p.pid) + ".port")).string();
    EXPECT_EQ(testsupport::ReadFile(file), "port=" + port + "\npart=RZ-320\npid=" + std::to_string(p.pid) + "\n");

    {
        // The host is closed at the end of this block, before SIGTERM is sent.
        HostClient host(port, 9600);
        ASSERT_TRUE(host.Ok());
        host.Send(kSync);
        EXPECT_EQ(host.Receive(4, 10000), (std::vector<uint8_t>{0x5A, 0x80, 0x06, 0x69}));  // m = 1664
        host.Send(kIdentityRequest);
        EXPECT_EQ(host.Receive(6, 10000), (std::vector<uint8_t>{0x29, 0xC0, 0x01, 0x04, 0x01, 0x05}));
    }

    kill(p.pid, SIGTERM);
    // SIGTERM must end the program with status 0 and remove its announcement file.
    EXPECT_EQ(WaitExit(p.pid), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    close(p.out);
}

TEST(SimProgram, HelpAndMistakes) {
    testsupport::TempDir dir;
    const Process help = Spawn({"--help"}, dir.Path().string());
    ASSERT_GT(help.pid, 0);
    EXPECT_NE(ReadAll(help.out, false).find("--part NAME"), std::string::npos);
    EXPECT_EQ(WaitExit(help.pid), 0);
    close(help.out);

    const Process wrong = Spawn({"--part", "RZ-999"}, dir.Path().string());
    ASSERT_GT(wrong.pid, 0);
    // An unknown part ends the program with status 2.
    EXPECT_EQ(WaitExit(wrong.pid), 2);
    close(wrong.out);
}

}  // namespace
