// One self-contained HTML page about a set of records: boards per hour, yield
// per part and per station, failures by result, the slowest passes. Charts are
// inline SVG; the page fetches nothing.
#pragma once

#include <string>
#include <vector>

#include "records/record.h"

namespace records {

struct ReportHeading {
    std::string source;     // the store's name
    std::string selection;  // the filters, as given; empty for all
    int64_t generatedMs = 0;
};

std::string YieldReportHtml(const std::vector<Record>& records, const ReportHeading& heading);

}  // namespace records
