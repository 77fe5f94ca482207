// One self-contained HTML page about a set of records: the figures of
// yield_figures.h (yield, failures by cause, cycle times, per station, port,
// part and image, over time) and the slowest passes; printable on A4. Charts are
// inline SVG; the page fetches nothing.
#pragma once

#include <string>
#include <vector>

#include "records/record.h"
#include "records/yield_figures.h"

namespace records {

struct ReportHeading {
    std::string source;     // the store's name
    std::string selection;  // the filters, as given; empty for all
    int64_t generatedMs = 0;
    ResultTextOf resultText;  // the result's text in the report's language; none: its name
};

std::string YieldReportHtml(const std::vector<Record>& records, const ReportHeading& heading);

}  // namespace records
