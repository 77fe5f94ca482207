// The figures a production manager asks of a set of records: yield and
// throughput by station, port, part, image and over time; failures by cause
// as a Pareto; cycle times per part; passes against boards. Computed once,
// written by the HTML report and by kelpie log summary alike.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/record.h"

namespace records {

struct GroupFigures {
    std::string name;
    std::string station;  // byPort: every station has its own /dev/ttyUSB0 and COM1
    uint64_t passed = 0, failed = 0;
    // Update passes an hour, over the group's own span (first start to last
    // end); 0 for a span of nothing.
    double perHour = 0;
    int64_t spanMs = 0;
    uint64_t Total() const { return passed + failed; }
    // Under ten minutes an hourly rate is a guess; under ten seconds it is
    // none (one pass of 2 ms is no 1.8 million an hour), and perHour is 0.
    bool ShortSpan() const { return spanMs < 10 * 60 * 1000; }
    bool RateKnown() const { return spanMs >= 10 * 1000; }
};

struct FailureCause {
    int32_t code = 0;
    std::string name;  // ResultNoDevice
    std::string text;  // as the window says it, in the report's language
    uint64_t count = 0;
    double share = 0;       // of all failures, 0..1
    double cumulative = 0;  // this cause and the ones above it
};

struct CycleTimes {
    std::string part;
    uint64_t passes = 0;  // passed update passes measured
    double medianS = 0, p95S = 0, maxS = 0;
};

struct TimeBucket {
    int64_t startMs = 0;
    uint64_t passed = 0, failed = 0;
};

// A group's failures by cause, in the order of YieldFigures::failures.
struct CauseCounts {
    std::string name;
    std::string station;  // failuresByPort: the port's station
    uint64_t failed = 0;
    std::vector<uint64_t> counts;  // one per cause of YieldFigures::failures
};

// An update pass begun and never completed, as the list shows it.
struct InterruptedPass {
    int64_t startedMs = 0;
    std::string station, port, part;
    std::optional<uint64_t> serialNumber;
};

// Shifts of eight hours, UTC: early from 06:00, late from 14:00, night from
// 22:00 to 06:00 of the next day (counted to the day it began).
std::string ShiftLabel(int64_t ms);
// The ISO week: "2026-W51".
std::string WeekLabel(int64_t ms);

struct YieldFigures {
    uint64_t passed = 0, failed = 0;  // update passes
    uint64_t otherPasses = 0;         // dump and info
    uint64_t stopped = 0;             // update passes the operator stopped: neither passes nor failures
    uint64_t interrupted = 0;         // update passes begun and never completed: neither either
    uint64_t running = 0;             // update passes begun and being programmed now (named so when read)
    int64_t firstMs = 0, lastMs = 0;  // starts of the first and last record
    // Boards: where serial numbers are in use a board is its number, and a
    // second pass of it is a retry. Passes without a number are not boards.
    bool boardsKnown = false;
    uint64_t boards = 0;
    uint64_t boardsPassedFirstTime = 0;
    uint64_t boardsPassedInTheEnd = 0;
    uint64_t retries = 0;
    uint64_t passesWithoutSerial = 0;
    std::string bucket = "hour";  // or "day", when the span is long
    std::vector<TimeBucket> overTime;
    std::vector<FailureCause> failures;  // most frequent first
    std::vector<GroupFigures> byStation, byPort, byPart, byImage, byRecipe, byShift, byWeek;
    std::vector<CauseCounts> failuresByRecipe, failuresByPort;
    std::vector<InterruptedPass> interruptedPasses;  // oldest first
    std::vector<CycleTimes> cycleTimes;
    uint64_t Total() const { return passed + failed; }
};

// The text of a result code in the report's language; given the code and its name.
using ResultTextOf = std::function<std::string(int32_t code, const std::string& name)>;

YieldFigures ComputeYieldFigures(const std::vector<Record>& records, const ResultTextOf& resultText);

// "3f2a9c1b7d04 app.hex": the image's short SHA-256 and its first file's name.
std::string ImageLabel(const Record& record);

}  // namespace records
