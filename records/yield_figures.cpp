/*
 * Turns a list of records into YieldFigures. A first loop sorts the records: other commands,
 * stopped, still-running and interrupted update passes are only counted, and the remaining update
 * passes, ordered by start, feed every yield figure. A second loop over those fills the per-group
 * spans, the failure causes, the per-board tallies and the cycle times. A third loop needs the
 * causes in their final order, and it spreads each recipe's and port's failures over those
 * columns. Shift, week, recipe and image labels serve as group keys, so records with equal labels
 * share a group.
 */
#include "records/yield_figures.h"

#include "records/begun_records.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <set>

#include "records/iso_time.h"

namespace records {
namespace {

bool Passed(const Record& r) { return r.resultCode == kPassResult; }

// A group's counts together with the earliest start and latest end seen. The extremes begin at the
// type's limits so that the group's first record replaces both.
struct GroupSpan {
    GroupFigures figures;
    int64_t firstMs = INT64_MAX, lastEndMs = INT64_MIN;
};

// Adds one record to the group for key, creating the group on first sight. The name is the label
// shown, which for ports is not the key.
template <typename Key>
void Count(std::map<Key, GroupSpan>& groups, const Key& key, const std::string& name, const Record& r) {
    GroupSpan& g = groups[key];
    g.figures.name = name;
    (Passed(r) ? g.figures.passed : g.figures.failed)++;
    g.firstMs = std::min(g.firstMs, r.startedMs);
    g.lastEndMs = std::max(g.lastEndMs, r.startedMs + r.durationMs);
}

template <typename Key>
std::vector<GroupFigures> Finish(const std::map<Key, GroupSpan>& groups) {
    std::vector<GroupFigures> out;
    for (const auto& [key, g] : groups) {
        GroupFigures f = g.figures;
        // The span runs from the first start to the last end. For example, 30 passes over 1800000
        // ms give 30 / 0.5 = 60 an hour; under ten seconds perHour stays 0.
        f.spanMs = g.lastEndMs - g.firstMs;
        f.perHour = f.RateKnown() ? double(f.Total()) / (double(f.spanMs) / 3.6e6) : 0;
        out.push_back(f);
    }
    return out;
}

// Nearest rank: the smallest value with at least p of the values at or below it.
double Percentile(const std::vector<int64_t>& sorted, double p) {
    if (sorted.empty()) return 0;
    // Five sorted values with p 0.95 give rank ceil(4.75) = 5, the largest; with p 0.5 they give
    // rank 3, the middle one. The values are milliseconds and come out in seconds.
    const size_t rank = size_t(std::ceil(p * double(sorted.size())));
    return double(sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1]) / 1000.0;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so February's leap day ends it. For 1970-01-01 the era sum
    // comes to 719468, and the result to 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

// The year of a day since 1970-01-01.
int64_t YearOfDay(int64_t days) {
    // Undoes DaysFromCivil as far as the year; January and February move into the following year
    // of the March-based count.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = unsigned(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return int64_t(yoe) + era * 400 + (m <= 2);
}

constexpr int64_t kHourMs = 3600 * 1000;
constexpr int64_t kDayMs = 24 * kHourMs;

// Rounds toward minus infinity, so times before 1970 fall in the right day: FloorDiv(-1, kDayMs)
// is -1, where plain division gives 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

template <typename Key>
void CountCause(std::map<Key, CauseCounts>& groups, const Key& key, const std::string& name, const std::string& station,
                size_t cause, size_t causes) {
    CauseCounts& g = groups[key];
    g.name = name;
    g.station = station;
    // Every group is sized to the number of causes, so all groups have the same columns as the
    // causes list.
    g.counts.resize(causes);
    ++g.counts[cause];
    ++g.failed;
}

template <typename Key>
std::vector<CauseCounts> MostFailuresFirst(const std::map<Key, CauseCounts>& groups) {
    std::vector<CauseCounts> out;
    for (const auto& [key, g] : groups) out.push_back(g);
    // Stable, so groups with the same number of failures stay in key order.
    std::stable_sort(out.begin(), out.end(), [](const CauseCounts& a, const CauseCounts& b) { return a.failed > b.failed; });
    return out;
}

}  // namespace

std::string ShiftLabel(int64_t ms) {
    // Counted from 06:00 the day's three shifts follow each other; the night
    // belongs to the day it began.
    const int64_t fromSix = ms - 6 * kHourMs;
    // At 03:00 UTC, fromSix lies three hours before that day's midnight. FloorDiv therefore gives
    // the previous day and within is 21 h, so the label carries the previous date and the night
    // shift.
    const int64_t day = FloorDiv(fromSix, kDayMs);
    const int64_t within = fromSix - day * kDayMs;
    static const char* const names[] = {"early (06-14 UTC)", "late (14-22 UTC)", "night (22-06 UTC)"};
    return IsoTime(day * kDayMs).substr(0, 10) + " " + names[within / (8 * kHourMs)];
}

std::string WeekLabel(int64_t ms) {
    const int64_t days = FloorDiv(ms, kDayMs);
    const int64_t weekday = ((days + 3) % 7 + 7) % 7;  // Monday 0; 1970-01-01 was a Thursday
    const int64_t thursday = days - weekday + 3;       // the week's year is its Thursday's
    const int64_t year = YearOfDay(thursday);
    // For 1970-01-01, weekday is 3 and thursday is 0, which gives year 1970 and week (0 - 0) / 7 +
    // 1 = 1, so the label is "1970-W01".
    const int64_t week = (thursday - DaysFromCivil(year, 1, 1)) / 7 + 1;
    char text[16];
    std::snprintf(text, sizeof text, "%04lld-W%02lld", static_cast<long long>(year), static_cast<long long>(week));
    return text;
}

// A recipe by its name, its version and the start of its hash: two
// recipes of one name and version that differ are told apart.
std::string RecipeLabel(const Record& r) {
    // Without a recipe hash, a record goes in "(no recipe)" whatever its name, so all such records
    // form one group.
    if (r.recipeSha256.empty()) return "(no recipe)";
    return r.recipeName + (r.recipeVersion.empty() ? "" : " " + r.recipeVersion) + " (" +
           r.recipeSha256.substr(0, 12) + ")";
}

std::string ImageLabel(const Record& r) {
    // The first file is shown without its folders, with "+n" for the files after it: three files
    // give, for example, "app.hex +2".
    std::string label = r.imageSha256.empty() ? "(no image)" : r.imageSha256.substr(0, 12);
    if (!r.files.empty()) {
        const std::string& file = r.files.front();
        const size_t slash = file.find_last_of("/\\");
        label += " " + (slash == std::string::npos ? file : file.substr(slash + 1));
        if (r.files.size() > 1) label += " +" + std::to_string(r.files.size() - 1);
    }
    return label;
}

YieldFigures ComputeYieldFigures(const std::vector<Record>& records, const ResultTextOf& resultText) {
    YieldFigures f;
    std::vector<const Record*> updates;
    for (const Record& r : records) {
        // The first record seeds both ends. With no records, firstMs and lastMs stay 0.
        if (&r == &records.front()) f.firstMs = f.lastMs = r.startedMs;
        f.firstMs = std::min(f.firstMs, r.startedMs);
        f.lastMs = std::max(f.lastMs, r.startedMs);
        if (r.command != "update") ++f.otherPasses;
        // A stop is the operator's, not the board's: it stays out of the yield.
        else if (r.resultCode == kStoppedResult) ++f.stopped;
        // The station went away in the middle: what the board holds is unknown,
        // but its fault it is not.
        else if (r.resultCode == kInterruptedResult && r.resultName == kRunningName) ++f.running;
        else if (r.resultCode == kInterruptedResult) {
            ++f.interrupted;
            f.interruptedPasses.push_back({r.startedMs, r.station, r.port, r.part, r.serialNumber});
        }
        else updates.push_back(&r);
    }
    // Sorting by start lets the board tally see each serial's passes in time order, and lets the
    // buckets take their ends from front and back. Equal starts keep the input order.
    std::stable_sort(updates.begin(), updates.end(),
                     [](const Record* a, const Record* b) { return a->startedMs < b->startedMs; });

    std::stable_sort(f.interruptedPasses.begin(), f.interruptedPasses.end(),
                     [](const InterruptedPass& a, const InterruptedPass& b) { return a.startedMs < b.startedMs; });
    std::map<std::string, GroupSpan> station, part, image, recipe, shift, week;
    std::map<std::pair<std::string, std::string>, GroupSpan> port;  // by station, then port
    std::map<int32_t, FailureCause> causes;
    std::map<std::string, std::vector<int64_t>> durations;
    struct Board {
        bool first = false, any = false;
        uint64_t passes = 0;
    };
    std::map<uint64_t, Board> boards;
    for (const Record* r : updates) {
        const bool passed = Passed(*r);
        (passed ? f.passed : f.failed)++;
        Count(station, r->station, r->station, *r);
        Count(port, {r->station, r->port}, r->port, *r);
        port[{r->station, r->port}].figures.station = r->station;
        Count(part, r->part, r->part, *r);
        const std::string label = ImageLabel(*r);
        Count(image, label, label, *r);
        const std::string recipeLabel = RecipeLabel(*r);
        Count(recipe, recipeLabel, recipeLabel, *r);
        const std::string shiftLabel = ShiftLabel(r->startedMs), weekLabel = WeekLabel(r->startedMs);
        Count(shift, shiftLabel, shiftLabel, *r);
        Count(week, weekLabel, weekLabel, *r);
        if (!passed) {
            // A cause's name is the last one seen for its code.
            FailureCause& c = causes[r->resultCode];
            c.code = r->resultCode;
            c.name = r->resultName;
            ++c.count;
        } else {
            durations[r->part].push_back(r->durationMs);
        }
        if (r->serialNumber) {
            Board& b = boards[*r->serialNumber];
            // first keeps the result of a board's earliest pass, and any records whether any of
            // its passes passed.
            if (b.passes++ == 0) b.first = passed;
            b.any = b.any || passed;
        } else {
            ++f.passesWithoutSerial;
        }
    }

    f.boardsKnown = !boards.empty();
    f.boards = boards.size();
    for (const auto& [serial, b] : boards) {
        f.boardsPassedFirstTime += b.first;
        f.boardsPassedInTheEnd += b.any;
        // A board that failed and then passed counts neither as passed first time, but as passed
        // in the end, with one retry.
        f.retries += b.passes - 1;
    }

    for (auto& [code, c] : causes) {
        c.text = resultText ? resultText(c.code, c.name) : c.name;
        f.failures.push_back(c);
    }
    // Equal counts keep the ascending code order of the map.
    std::stable_sort(f.failures.begin(), f.failures.end(),
                     [](const FailureCause& a, const FailureCause& b) { return a.count > b.count; });
    uint64_t running = 0;
    for (FailureCause& c : f.failures) {
        running += c.count;
        // f.failed is not zero here, since each cause has at least one failure. Counts 6, 3, 1
        // give shares 0.6, 0.3, 0.1 and cumulative 0.6, 0.9, 1.0.
        c.share = double(c.count) / double(f.failed);
        c.cumulative = double(running) / double(f.failed);
    }

    f.byStation = Finish(station);
    f.byPort = Finish(port);
    f.byPart = Finish(part);
    f.byImage = Finish(image);
    f.byRecipe = Finish(recipe);
    f.byShift = Finish(shift);
    f.byWeek = Finish(week);

    // Each group's failures in the columns of the Pareto's causes.
    std::map<int32_t, size_t> column;
    for (size_t k = 0; k < f.failures.size(); ++k) column[f.failures[k].code] = k;
    std::map<std::string, CauseCounts> recipeCauses;
    std::map<std::pair<std::string, std::string>, CauseCounts> portCauses;
    for (const Record* r : updates) {
        if (Passed(*r)) continue;
        // The lookup always succeeds, because every failed update pass added its code to the
        // causes above.
        const size_t cause = column.at(r->resultCode);
        CountCause(recipeCauses, RecipeLabel(*r), RecipeLabel(*r), "", cause, f.failures.size());
        CountCause(portCauses, {r->station, r->port}, r->port, r->station, cause, f.failures.size());
    }
    f.failuresByRecipe = MostFailuresFirst(recipeCauses);
    f.failuresByPort = MostFailuresFirst(portCauses);

    for (auto& [name, list] : durations) {
        std::sort(list.begin(), list.end());
        CycleTimes t;
        t.part = name;
        t.passes = list.size();
        t.medianS = Percentile(list, 0.5);
        t.p95S = Percentile(list, 0.95);
        // Parts come in name order, and a part's list is never empty because it enters only with a
        // passed pass.
        t.maxS = double(list.back()) / 1000.0;
        f.cycleTimes.push_back(t);
    }

    if (!updates.empty()) {
        const int64_t hour = 3600 * 1000;
        const int64_t first = updates.front()->startedMs, last = updates.back()->startedMs;
        int64_t width = hour;
        // More than 240 hourly buckets switch the chart to days. Starts at 10:30 and 12:10 give
        // three hourly buckets from 10:00.
        if ((last - first) / hour + 1 > 240) {
            width = 24 * hour;
            f.bucket = "day";
        }
        // The origin is the first start less its remainder by width, so for starts after 1970 each
        // bucket begins on a whole UTC hour or day.
        const int64_t origin = first - first % width;
        f.overTime.resize(size_t((last - origin) / width + 1));
        for (size_t b = 0; b < f.overTime.size(); ++b) f.overTime[b].startMs = origin + int64_t(b) * width;
        for (const Record* r : updates) {
            TimeBucket& t = f.overTime[size_t((r->startedMs - origin) / width)];
            (Passed(*r) ? t.passed : t.failed)++;
        }
    }
    return f;
}

}  // namespace records
