// How a store takes a record it may hold already: a pass is written once as
// begun and once more when it completes, and a spool may send either again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/record.h"

namespace records {

// A begun pass that is still being programmed says so: its station's recorder
// writes the begun record again every kAliveEveryMs with the time it has run
// so far. A begun record whose last word is older than kAliveWindowMs was
// interrupted (its station stopped, lost power or lost the log); a younger
// one is running. Two missed words and some clock difference between
// stations fit in the window.
inline constexpr int64_t kAliveEveryMs = 10000;
inline constexpr int64_t kAliveWindowMs = 35000;
inline constexpr const char* kRunningName = "running";

bool StillRunning(const Record& record, int64_t nowMs);
// As read, never as stored: the begun records of `list` that are still
// running are named kRunningName.
void NameRunning(std::vector<Record>& list, int64_t nowMs);

// The ON CONFLICT clause of an insert into records, the same in every store:
// a completed pass replaces its begun record, and a begun record that has
// run longer replaces the one it was (the station's word that it still runs).
std::string CompletesBegunSql();

}  // namespace records
