// Serial numbers reserved on a real PostgreSQL server: from one store and
// from many at once.
#include <gtest/gtest.h>

#include <thread>

#include "postgres_fixture.h"
#include "records/postgres_store.h"
#include "serial_checks.h"

namespace {

using namespace records;
using recordtest::ExpectEveryNumberOnce;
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

}  // namespace
