// The time a production record adds to each board: one Append, and one
// serial-number reservation, on each kind of store. The server is a real one
// on this machine, committing to disk as a production server would.
//   build/bin/record_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "records/postgres_store.h"
#include "support/postgres_server.h"

namespace {

using namespace records;

// A pass of an update as the front ends fill it in; each with its own id.
Record BoardRecord(int64_t n) {
    Record r;
    r.id = "00000000-0000-4000-8000-" + std::to_string(100000000000 + n);
    r.startedMs = 1765573200000 + n * 1500;
    r.durationMs = 1400;
    r.station = "line-2";
    r.frontEnd = "kelpie";
    r.command = "update";
    r.port = "/dev/ttyUSB" + std::to_string(n % 8);
    r.linkKind = "COM";
    r.part = "RZ-510";
    r.checkRate = 115200;
    r.baudRate = 115200;
    r.options = {0, 1, 0, 0, 0, 0, 0, 0};
    r.imageSha256 = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    r.imageSize = 65536;
    r.imageChecksum = 0x1234;
    r.files = {"/srv/images/app.hex"};
    r.serialNumber = uint64_t(n);
    r.resultName = "Success";
    r.kelpieVersion = "1.3.0.1";
    r.libraryVersion = "1.3.0.1";
    r.deviceId = 0x510;
    r.bootVersion = 0x0102;
    return r;
}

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

}  // namespace
