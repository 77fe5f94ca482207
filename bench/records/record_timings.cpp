// What one record and one serial number cost a board, on a SQLite file and
// on a PostgreSQL server, as plain timings: the same program on Linux and,
// as record_timings.exe, on Windows (bench/wine/ runs both side by side).
//   record_timings FOLDER POSTGRES_URL [COUNT] [ID-TAG]
// Prints one line per case: name, then min and median milliseconds per call.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "board_record.h"
#include "records/postgres_store.h"
#include "records/sqlite_store.h"

namespace {

using namespace records;
using Clock = std::chrono::steady_clock;

// min and median of `count` calls, in milliseconds; empty when a call failed.
bool TimeEach(const char* name, int count, const std::function<Outcome(int)>& call) {
    std::vector<double> ms;
    for (int k = 0; k < count; ++k) {
        const auto start = Clock::now();
        const Outcome done = call(k);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!done.ok()) {
            std::fprintf(stderr, "%s: %s\n", name, done.message.c_str());
            return false;
        }
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%s %.3f %.3f\n", name, ms.front(), ms[ms.size() / 2]);
    return true;
}

bool TimeStore(const std::string& kind, Store& store, int count, const std::string& tag) {
    // Connected, and its tables made, before the first timed call.
    if (const Outcome first = store.Append(bench::BoardRecord(0, tag + "-warm-")); !first.ok()) {
        std::fprintf(stderr, "%s: %s\n", kind.c_str(), first.message.c_str());
        return false;
    }
    SerialSeries series;
    series.start = 1;
    uint64_t number = 0;
    return TimeEach((kind + "_append").c_str(), count,
                    [&](int k) { return store.Append(bench::BoardRecord(k, tag + "-")); }) &&
           TimeEach((kind + "_serial").c_str(), count,
                    [&](int) { return store.ReserveSerial(series, "line-" + tag, number); });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: record_timings FOLDER POSTGRES_URL [COUNT] [ID-TAG]\n");
        return 64;
    }
    const std::string folder = argv[1];
    const std::string url = argv[2];
    const int count = argc > 3 ? std::max(1, std::atoi(argv[3])) : 200;
    const std::string tag = argc > 4 ? argv[4] : "board";
    auto sqlite = OpenSqliteStore(folder + "/timings-" + tag + ".db");
    auto postgres = OpenPostgresStore(url);
    const bool ok = TimeStore("sqlite", *sqlite, count, tag) && TimeStore("postgres", *postgres, count, tag);
    return ok ? 0 : 1;
}
