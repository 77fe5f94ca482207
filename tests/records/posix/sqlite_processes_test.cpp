// Serial numbers from the SQLite file, taken at once by threads of this
// process and of two forked ones, each with its own connection.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "records/sqlite_store.h"
#include "support/temp_dir.h"

namespace {

using namespace records;

// Each test gets a temporary folder, and Db names the SQLite file inside it that every connection
// and process shares.
class SqliteProcessesTest : public ::testing::Test {
protected:
    std::string Db() const { return dir_.File("production.db"); }
    testsupport::TempDir dir_;
};

TEST_F(SqliteProcessesTest, SerialNumbersFromManyConnectionsAndProcessesNeverRepeat) {
    const SerialSeries series{5000, 3, UINT32_MAX};
    // The store opened here is dropped at once; it only creates the tables, so no racer has to.
    OpenSqliteStore(Db());  // the tables exist before the race starts
    constexpr int kThreads = 8, kEach = 25, kProcessEach = 40;
    // Two processes, each with eight threads of its own connection.
    int pipes[2][2];
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        ASSERT_EQ(pipe(pipes[p]), 0);
        children[p] = fork();
        ASSERT_GE(children[p], 0);
        // The child runs eight threads, each with its own store, then writes every number it got
        // to its pipe, one per line.
        if (children[p] == 0) {
            close(pipes[p][0]);
            std::vector<std::thread> threads;
            std::vector<std::vector<uint64_t>> got(kThreads);
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&, t] {
                    auto store = OpenSqliteStore(Db());
                    // 40 / 8 * 5 is 25 reservations per thread, so 200 per child.
                    for (int k = 0; k < kProcessEach / kThreads * 5; ++k) {
                        uint64_t n = 0;
                        // Only successful reservations are kept here; the parent's count check
                        // catches any that failed.
                        if (store->ReserveSerial(series, "child", n).ok()) got[t].push_back(n);
                    }
                });
            for (auto& t : threads) t.join();
            std::string out;
            for (const auto& list : got)
                for (uint64_t n : list) out += std::to_string(n) + "\n";
            (void)!write(pipes[p][1], out.data(), out.size());
            // _exit ends the child without running the test framework's exit handling on its copy
            // of the parent.
            _exit(0);
        }
        // The parent closes its write end, so its reads see end of file once the child is done.
        close(pipes[p][1]);
    }
    std::vector<std::thread> threads;
    std::vector<std::vector<uint64_t>> got(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            auto store = OpenSqliteStore(Db());
            for (int k = 0; k < kEach; ++k) {
                uint64_t n = 0;
                const Outcome o = store->ReserveSerial(series, "here", n);
                EXPECT_TRUE(o.ok()) << o.message;
                got[t].push_back(n);
            }
        });
    for (auto& t : threads) t.join();
    std::vector<uint64_t> all;
    for (const auto& list : got) all.insert(all.end(), list.begin(), list.end());
    // Each pipe is drained before waitpid, so a child never blocks on a full pipe.
    for (int p = 0; p < 2; ++p) {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = read(pipes[p][0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
        close(pipes[p][0]);
        int status = 0;
        waitpid(children[p], &status, 0);
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            all.push_back(std::stoull(text.substr(at, end - at)));
            at = end + 1;
        }
    }
    // 8 * 25 here plus 2 * 8 * 25 from the children gives 600 numbers.
    const size_t expected = kThreads * kEach + 2 * kThreads * (kProcessEach / kThreads * 5);
    ASSERT_EQ(all.size(), expected);
    const std::set<uint64_t> distinct(all.begin(), all.end());
    EXPECT_EQ(distinct.size(), all.size()) << "a number was handed out twice";
    // Nothing failed, so the series has no gaps: 5000, 5003, ...
    EXPECT_EQ(*distinct.begin(), 5000u);
    // With 600 distinct numbers stepping by 3 from 5000, the largest is 5000 + 3 * 599 = 6797,
    // which leaves no gap.
    EXPECT_EQ(*distinct.rbegin(), 5000u + 3 * (expected - 1));
    for (uint64_t n : distinct) EXPECT_EQ((n - 5000) % 3, 0u);
}

}  // namespace
