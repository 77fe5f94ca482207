// What a production record and a serial number cost each board, natively and
// as record_timings.exe under Wine, against the same PostgreSQL server of this
// machine (over TCP with a password, committing to disk) and on SQLite files
// in the same folder, in one run. Asserts nothing.
//   build/bin/wine_record_bench [COUNT]
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "support/postgres_server.h"
#include "support/temp_dir.h"
#include "windows/wine_port.h"

namespace {

using Figures = std::map<std::string, std::pair<double, double>>;  // name -> min, median ms

Figures Run(const std::string& command) {
    Figures figures;
    FILE* out = popen(command.c_str(), "r");
    if (!out) return figures;
    char name[64];
    double min = 0, median = 0;
    while (std::fscanf(out, "%63s %lf %lf", name, &min, &median) == 3) figures[name] = {min, median};
    pclose(out);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string count = argc > 1 ? argv[1] : "200";
    testsupport::PostgresServer server(testsupport::PostgresServer::Options{.durable = true, .tcp = true});
    if (!server.Problem().empty()) {
        std::fprintf(stderr, "wine_record_bench: %s\n", server.Problem().c_str());
        return 1;
    }
    testsupport::TempDir folder;
    const std::string url = server.Url();
    const Figures native = Run("'" KELPIE_RECORD_TIMINGS "' '" + folder.Path().string() + "' '" + url + "' " + count +
                              " linux");
    std::string wine;
    for (const std::string& entry : winetest::WineEnvironment(KELPIE_WINEPREFIX)) wine += entry + " ";
    const Figures windows = Run(wine + "'" KELPIE_WINE "' '" KELPIE_RECORD_TIMINGS_EXE "' '" +
                                folder.Path().string() + "' '" + url + "' " + count + " wine 2>/dev/null");
    std::printf("%-18s %22s %22s\n", "per board, ms", "Linux min / median", "Wine min / median");
    for (const char* name : {"sqlite_append", "sqlite_serial", "postgres_append", "postgres_serial"}) {
        const auto l = native.find(name), w = windows.find(name);
        std::printf("%-18s", name);
        if (l != native.end()) std::printf(" %10.3f / %9.3f", l->second.first, l->second.second);
        else std::printf(" %22s", "failed");
        if (w != windows.end()) std::printf(" %10.3f / %9.3f\n", w->second.first, w->second.second);
        else std::printf(" %22s\n", "failed");
    }
    return native.size() == 4 && windows.size() == 4 ? 0 : 1;
}
