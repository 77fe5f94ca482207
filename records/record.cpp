/*
 * Decides whether a record passes a query's filter: every field the filter sets must hold, and
 * unset fields (empty strings, absent optionals) let any record through.
 */
#include "records/record.h"

namespace records {

bool Matches(const Filter& filter, const Record& record) {
    if (filter.sinceMs && record.startedMs < *filter.sinceMs) return false;
    if (filter.untilMs && record.startedMs >= *filter.untilMs) return false;
    if (!filter.part.empty() && record.part != filter.part) return false;
    if (!filter.port.empty() && record.port != filter.port) return false;
    if (!filter.station.empty() && record.station != filter.station) return false;
    if (filter.resultCode && record.resultCode != *filter.resultCode) return false;
    if (!filter.resultName.empty() && record.resultName != filter.resultName) return false;
    // With passed=false, an interrupted pass (result -1) matches too, since only kPassResult
    // counts as passed.
    if (filter.passed && (record.resultCode == kPassResult) != *filter.passed) return false;
    // A record with no serial number fails any filter that names one.
    if (filter.serialNumber && record.serialNumber != filter.serialNumber) return false;
    return true;
}

}  // namespace records
