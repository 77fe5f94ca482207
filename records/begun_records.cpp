#include "records/begun_records.h"

#include "records/record.h"

namespace records {

// A record sent again is harmless: the same id takes nothing new, except that
// a completed pass replaces its begun record (never the other way round, in
// whatever order the two arrive).
std::string CompletesBegunSql() {
    std::string set;
    for (const char* column : {"started_at", "duration_ms", "station", "front_end", "command", "port", "link_kind",
                               "part", "check_rate", "baud_rate", "options", "mode_flags", "image_sha256", "image_size",
                               "image_checksum", "files", "serial_number", "result_code", "result_name",
                               "kelpie_version", "library_version", "device_id", "boot_version", "customer_id",
                               "blocks_sent", "blocks_skipped", "stopped_in", "recipe_name", "recipe_version",
                               "recipe_sha256"})
        set += std::string(set.empty() ? "" : ", ") + column + " = excluded." + column;
    const std::string begun = std::to_string(kInterruptedResult);
    return "ON CONFLICT(id) DO UPDATE SET " + set + " WHERE records.result_code = " + begun +
           " AND (excluded.result_code <> " + begun + " OR excluded.duration_ms > records.duration_ms)";
}

bool StillRunning(const Record& r, int64_t nowMs) {
    return r.resultCode == kInterruptedResult && nowMs - (r.startedMs + r.durationMs) < kAliveWindowMs;
}

void NameRunning(std::vector<Record>& list, int64_t nowMs) {
    for (Record& r : list)
        if (StillRunning(r, nowMs)) r.resultName = kRunningName;
}

}  // namespace records
