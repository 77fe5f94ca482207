// Serial numbers taken by two processes at once, as two stations would.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include "postgres_fixture.h"
#include "serial_checks.h"

extern char** environ;

namespace {

using recordtest::ExpectEveryNumberOnce;
using PostgresSerialTest = recordtest::PostgresTest;

// Starts the helper with its standard output on a pipe: its id in `pid`, the
// pipe's reading end in `out`. Empty, or why it could not start.
std::string RunTaker(const std::vector<std::string>& args, pid_t& pid, int& out) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "pipe failed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    out = pipeFds[0];
    return spawned == 0 ? "" : "cannot start " + args[0];
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, size_t(n));
    }
    close(fd);
    return text;
}

TEST_F(PostgresSerialTest, TwoStationsAtOnceNeverShareANumber) {
    constexpr int kEach = 60;
    pid_t pids[2];
    int outs[2];
    for (int k = 0; k < 2; ++k)
        ASSERT_EQ("", RunTaker({SERIAL_TAKER_PATH, Server().Url(), "500", "1", "4294967295", std::to_string(kEach),
                                "station-" + std::to_string(k)},
                               pids[k], outs[k]));
    // Read both while they run, so neither blocks on a full pipe.
    std::string printed[2];
    std::thread reader([&] { printed[1] = ReadAll(outs[1]); });
    printed[0] = ReadAll(outs[0]);
    reader.join();
    std::vector<uint64_t> all;
    for (int k = 0; k < 2; ++k) {
        int status = 0;
        ASSERT_EQ(pids[k], waitpid(pids[k], &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "station " << k;
        std::istringstream lines(printed[k]);
        int count = 0;
        for (uint64_t n; lines >> n; ++count) all.push_back(n);
        EXPECT_EQ(kEach, count) << "station " << k;
    }
    ExpectEveryNumberOnce(all, 500, 2 * kEach);
    EXPECT_EQ("2", Server().Value("SELECT count(DISTINCT station) FROM serial_numbers"));
}

}  // namespace
