// Serial numbers reserved on a real PostgreSQL server: from one store, from
// many at once, and from two processes at once.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <thread>

#include "postgres_fixture.h"
#include "records/postgres_store.h"

extern char** environ;

namespace {

using namespace records;
using recordtest::PostgresTest;

using PostgresSerialTest = PostgresTest;

SerialSeries Series(uint64_t start, uint64_t step, uint64_t last) {
    SerialSeries s;
    s.start = start;
    s.step = step;
    s.last = last;
    return s;
}

std::vector<uint64_t> Take(Store& store, const SerialSeries& series, int count, const std::string& station = "line-1") {
    std::vector<uint64_t> numbers;
    for (int k = 0; k < count; ++k) {
        uint64_t number = 0;
        const Outcome taken = store.ReserveSerial(series, station, number);
        EXPECT_TRUE(taken.ok()) << taken.message;
        if (!taken.ok()) break;
        numbers.push_back(number);
    }
    return numbers;
}

TEST_F(PostgresSerialTest, ASeriesRunsToItsLastNumberAndStaysUsedUp) {
    auto store = OpenPostgresStore(Server().Url());
    const SerialSeries series = Series(100, 5, 120);
    EXPECT_EQ((std::vector<uint64_t>{100, 105, 110, 115, 120}), Take(*store, series, 5));
    uint64_t number = 0;
    Outcome past = store->ReserveSerial(series, "line-1", number);
    EXPECT_EQ(Status::Exhausted, past.status);
    EXPECT_NE(std::string::npos, past.message.find("100:5")) << past.message;
    // Another station's store, later: still used up.
    past = OpenPostgresStore(Server().Url())->ReserveSerial(series, "line-2", number);
    EXPECT_EQ(Status::Exhausted, past.status);
    EXPECT_EQ("5", Server().Value("SELECT count(*) FROM serial_numbers"));
}

struct EdgeCase {
    const char* name;
    SerialSeries series;
    std::vector<uint64_t> numbers;  // then Exhausted
};

TEST_F(PostgresSerialTest, TheEndOfARangeIsFoundWithoutOverflow) {
    const uint64_t u32 = UINT32_MAX;
    const std::vector<EdgeCase> cases = {
        {"the largest 32-bit number", Series(u32 - 1, 1, u32), {u32 - 1, u32}},
        {"a step past the end of 64 bits", Series(7, UINT64_MAX, UINT64_MAX), {7}},
        {"a step that lands past the last", Series(10, 1000, 1500), {10, 1010}},
        {"a start past the last", Series(20, 1, 19), {}},
    };
    auto store = OpenPostgresStore(Server().Url());
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.numbers, Take(*store, c.series, int(c.numbers.size())));
        uint64_t number = 0;
        EXPECT_EQ(Status::Exhausted, store->ReserveSerial(c.series, "line-1", number).status);
    }
}

TEST_F(PostgresSerialTest, OverlappingSeriesSkipEachOthersNumbers) {
    auto store = OpenPostgresStore(Server().Url());
    const SerialSeries ones = Series(1, 1, 100), evens = Series(2, 2, 100);
    EXPECT_EQ((std::vector<uint64_t>{1, 2, 3}), Take(*store, ones, 3));
    EXPECT_EQ((std::vector<uint64_t>{4, 6}), Take(*store, evens, 2));  // 2 is taken
    EXPECT_EQ((std::vector<uint64_t>{5, 7}), Take(*store, ones, 2));   // 4 and 6 are taken
    EXPECT_EQ("line-1", Server().Value("SELECT station FROM serial_numbers WHERE number = 6"));
    EXPECT_EQ("2:2", Server().Value("SELECT series FROM serial_numbers WHERE number = 6"));
}

// The numbers of one series without a number twice and without a gap.
void ExpectEveryNumberOnce(std::vector<uint64_t> numbers, uint64_t start, size_t count) {
    std::sort(numbers.begin(), numbers.end());
    ASSERT_EQ(count, numbers.size());
    for (size_t k = 0; k < count; ++k) ASSERT_EQ(start + k, numbers[k]) << "at " << k;
}

TEST_F(PostgresSerialTest, EightPortsEachWithItsOwnStoreNeverShareANumber) {
    constexpr int kPorts = 8, kEach = 25;
    const SerialSeries series = Series(1000, 1, UINT32_MAX);
    std::vector<std::vector<uint64_t>> taken(kPorts);
    std::vector<std::thread> ports;
    for (int p = 0; p < kPorts; ++p)
        ports.emplace_back([&, p] {
            auto store = OpenPostgresStore(Server().Url());
            taken[p] = Take(*store, series, kEach, "port-" + std::to_string(p));
        });
    for (std::thread& t : ports) t.join();
    std::vector<uint64_t> all;
    for (const auto& numbers : taken) all.insert(all.end(), numbers.begin(), numbers.end());
    ExpectEveryNumberOnce(all, 1000, kPorts * kEach);
    EXPECT_EQ("8", Server().Value("SELECT count(DISTINCT station) FROM serial_numbers"));
}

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
