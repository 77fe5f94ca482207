// The time a production record adds to each board: one Append, and one
// serial-number reservation, on each kind of store, and what a pass waits for
// through the recorder (the file; for a server, the spool, while the record
// goes on in the background). The server is a real one on this machine,
// committing to disk as a production server would. And the yield report over
// 100 000 records, read from a file as `kelpie log report` reads it.
//   build/bin/record_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <cstdlib>
#include <filesystem>

#include "board_record.h"
#include "records/postgres_store.h"
#include "records/recorder.h"
#include "records/sqlite_store.h"
#include "records/yield_report.h"
#include "support/postgres_server.h"
#include "support/temp_dir.h"

namespace {

using namespace records;
using bench::BoardRecord;

// One Append per iteration; the store is connected and its tables made first.
void AppendEach(benchmark::State& state, Store& store) {
    int64_t n = 0;
    if (Outcome first = store.Append(BoardRecord(n++)); !first.ok()) {
        state.SkipWithError(first.message.c_str());
        return;
    }
    for (auto _ : state) {
        const Outcome written = store.Append(BoardRecord(n++));
        if (!written.ok()) {
            state.SkipWithError(written.message.c_str());
            break;
        }
    }
}

void ReserveEach(benchmark::State& state, Store& store) {
    SerialSeries series;
    series.start = 1;
    uint64_t number = 0;
    for (auto _ : state) {
        const Outcome taken = store.ReserveSerial(series, "line-2", number);
        if (!taken.ok()) {
            state.SkipWithError(taken.message.c_str());
            break;
        }
    }
}

// One server for every PostgreSQL case, started when first needed.
testsupport::PostgresServer* Server(benchmark::State& state) {
    static testsupport::PostgresServer server(testsupport::PostgresServer::Options{.durable = true});
    if (!server.Problem().empty()) {
        state.SkipWithError(server.Problem().c_str());
        return nullptr;
    }
    return &server;
}

void BM_AppendPostgres(benchmark::State& state) {
    if (auto* server = Server(state)) AppendEach(state, *OpenPostgresStore(server->Url()));
}
BENCHMARK(BM_AppendPostgres)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReserveSerialPostgres(benchmark::State& state) {
    if (auto* server = Server(state)) ReserveEach(state, *OpenPostgresStore(server->Url()));
}
BENCHMARK(BM_ReserveSerialPostgres)->Unit(benchmark::kMillisecond)->UseRealTime();

// A folder of the benchmark's own, also where the recorder keeps its spool.
const testsupport::TempDir& Folder() {
    static testsupport::TempDir folder;
    static const bool set = setenv("XDG_DATA_HOME", folder.File("data").c_str(), 1) == 0;
    (void)set;
    return folder;
}

void BM_AppendSqlite(benchmark::State& state) {
    AppendEach(state, *OpenSqliteStore(Folder().File("append.db")));
}
BENCHMARK(BM_AppendSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReserveSerialSqlite(benchmark::State& state) {
    ReserveEach(state, *OpenSqliteStore(Folder().File("serial.db")));
}
BENCHMARK(BM_ReserveSerialSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a pass waits for: the recorder's Append.
void RecorderEach(benchmark::State& state, const std::string& target, bool delivered) {
    Recorder recorder(target, [&](const std::string& text) { state.SkipWithError(text.c_str()); });
    int64_t n = 1000000;
    for (auto _ : state) {
        recorder.Append(BoardRecord(n++));
        if (delivered) recorder.Flush();  // until the server holds it
    }
}

void BM_RecorderSqlite(benchmark::State& state) { RecorderEach(state, Folder().File("recorder.db"), false); }
BENCHMARK(BM_RecorderSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecorderPostgres(benchmark::State& state) {
    if (auto* server = Server(state)) RecorderEach(state, server->Url(), false);
}
BENCHMARK(BM_RecorderPostgres)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecorderPostgresDelivered(benchmark::State& state) {
    if (auto* server = Server(state)) RecorderEach(state, server->Url(), true);
}
BENCHMARK(BM_RecorderPostgresDelivered)->Unit(benchmark::kMillisecond)->UseRealTime();

// kelpie log report over 100 000 records: read them all, write the page.
void BM_ReportOver100k(benchmark::State& state) {
    const std::string db = Folder().File("report.db");
    if (!std::filesystem::exists(db)) {
        auto store = OpenSqliteStore(db);
        for (int64_t n = 0; n < 100000; ++n) store->Append(BoardRecord(n));
    }
    size_t bytes = 0;
    for (auto _ : state) {
        auto store = OpenSqliteStore(db);
        std::vector<Record> all;
        if (!store->Query({}, all).ok() || all.size() != 100000) {
            state.SkipWithError("the records did not come back");
            break;
        }
        bytes = YieldReportHtml(all, {db, "", 0}).size();
    }
    state.counters["pageBytes"] = double(bytes);
}
BENCHMARK(BM_ReportOver100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
