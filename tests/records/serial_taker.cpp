// Takes serial numbers from a log target, one line each on standard output,
// so that a test can run two of it at once as two stations would.
//   serial_taker URL START STEP LAST COUNT STATION
#include <cstdio>
#include <cstdlib>
#include <string>

#include "records/postgres_store.h"

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: serial_taker URL START STEP LAST COUNT STATION\n");
        return 2;
    }
    records::SerialSeries series;
    series.start = std::strtoull(argv[2], nullptr, 10);
    series.step = std::strtoull(argv[3], nullptr, 10);
    series.last = std::strtoull(argv[4], nullptr, 10);
    const unsigned long count = std::strtoul(argv[5], nullptr, 10);
    auto store = records::OpenPostgresStore(argv[1]);
    for (unsigned long k = 0; k < count; ++k) {
        uint64_t number = 0;
        const records::Outcome taken = store->ReserveSerial(series, argv[6], number);
        if (!taken.ok()) {
            std::fprintf(stderr, "%s\n", taken.message.c_str());
            return 1;
        }
        std::printf("%llu\n", static_cast<unsigned long long>(number));
    }
    return 0;
}
