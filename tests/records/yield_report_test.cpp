// The yield report: what it counts and that it names nothing unescaped. (That
// a real browser renders it: posix/yield_report_browser_test.cpp.)
#include <gtest/gtest.h>
#include <regex>

#include "record_samples.h"
#include "records/yield_figures.h"
#include "records/begun_records.h"
#include "records/yield_report.h"
#include "support/temp_dir.h"

namespace {

using namespace records;

using recordtest::kHour;
using recordtest::kMorning;
using recordtest::Shift;

TEST(YieldReport, CountsAndEscapes) {
    // Per-part rows give the headline. RZ-310 has 30 update passes, 27 passed and 3 failed, 90.0
    // %. RZ-510 has 10, 8 and 2, 80.0 %. Together that is 35 of 40, 87.5 %.
    const std::string html = YieldReportHtml(Shift(), {"/data/production.db", "--part RZ-310", kMorning + 4 * kHour, {}});
    EXPECT_NE(html.find("<div class=\"value\">87.5 %</div><div class=\"what\">yield of update passes</div>"),
              std::string::npos) << html;
    EXPECT_NE(html.find("<div class=\"value\">40</div><div class=\"what\">update passes</div>"), std::string::npos);
    EXPECT_NE(html.find("1 other passes (dump, info)"), std::string::npos);
    const std::string n = "</td><td class=\"n\">";
    EXPECT_NE(html.find("<td>RZ-310" + n + "30" + n + "27" + n + "3" + n + "90.0 %</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>RZ-510" + n + "10" + n + "8" + n + "2" + n + "80.0 %</td>"), std::string::npos);
    // A station name holding angle brackets must appear only escaped, never as raw markup.
    EXPECT_NE(html.find("line &lt;2&gt;"), std::string::npos);
    EXPECT_EQ(html.find("line <2>"), std::string::npos);
    EXPECT_NE(html.find("Update passes per hour"), std::string::npos);
    // Without a text of its own a result is named; the most frequent first.
    EXPECT_LT(html.find("<td>ResultEraseFailed</td>"), html.find("<td>ResultVerifyFailed</td>"));
    // The slowest pass comes first: k = 39, 3.39 s.
    const size_t slowest = html.find("Slowest passes");
    ASSERT_NE(slowest, std::string::npos);
    EXPECT_LT(html.find("3.39", slowest), html.find("3.38", slowest));
    // Nothing is fetched: no scripts, no links out.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("http"), std::string::npos);
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_NE(html.find("@page { size: A4"), std::string::npos);

    // With no records at all, messages stand in for the yield and failure tables.
    const std::string empty = YieldReportHtml({}, {"x.db", "", kMorning, {}});
    EXPECT_NE(empty.find("No update passes."), std::string::npos);
    EXPECT_NE(empty.find("No failures."), std::string::npos);
}

// A known set: three boards by serial number, one of them retried to a pass,
// one failed twice, and a pass without a number.
TEST(YieldFigures, ParetoBoardsCycleTimesAndGroups) {
    // Builds an update pass at kMorning + at with the given serial, code and duration. Its name
    // follows the code, and its port is /dev/ttyUSB0 in the first four minutes and /dev/ttyUSB1
    // after.
    auto pass = [](const std::string& id, int64_t at, std::optional<uint64_t> serial, int32_t code, int64_t ms) {
        Record r = recordtest::FullRecord(id, kMorning + at);
        r.serialNumber = serial;
        r.resultCode = code;
        r.resultName = code == 101 ? "ResultPass" : code == 110 ? "ResultEraseFailed" : "ResultVerifyFailed";
        r.durationMs = ms;
        r.port = at < 4 * 60000 ? "/dev/ttyUSB0" : "/dev/ttyUSB1";
        return r;
    };
    // Trace: board 1 passes at once. Board 2 fails with 110 and passes on retry. Board 3 fails
    // with 118, then 110. f fails with 110 without a serial number. g is a bare record, counted
    // among other passes and not in Total.
    const std::vector<Record> set = {pass("a", 0, 1, 101, 10000),         pass("b", 60000, 2, 110, 20000),
                                     pass("c", 2 * 60000, 2, 101, 12000), pass("d", 3 * 60000, 3, 118, 5000),
                                     pass("e", 4 * 60000, 3, 110, 5000),  pass("f", 5 * 60000, {}, 110, 5000),
                                     recordtest::BareRecord("g", kMorning)};
    const YieldFigures f = ComputeYieldFigures(set, [](int32_t code, const std::string&) { return "T" + std::to_string(code); });
    EXPECT_EQ(f.Total(), 6u);
    EXPECT_EQ(f.passed, 2u);
    EXPECT_EQ(f.otherPasses, 1u);
    // Failures are 110 three times (b, e, f) and 118 once (d). Shares are 0.75 and 0.25, and the
    // cumulative column runs 0.75, then 1.0.
    ASSERT_EQ(f.failures.size(), 2u);
    EXPECT_EQ(f.failures[0].code, 110);
    EXPECT_EQ(f.failures[0].text, "T110");
    EXPECT_EQ(f.failures[0].count, 3u);
    EXPECT_DOUBLE_EQ(f.failures[0].cumulative, 0.75);
    EXPECT_DOUBLE_EQ(f.failures[1].share, 0.25);
    EXPECT_DOUBLE_EQ(f.failures[1].cumulative, 1.0);
    EXPECT_TRUE(f.boardsKnown);
    // Three serial numbers give three boards. Only board 1 passed first time, and boards 1 and 2
    // passed in the end. Boards 2 and 3 each had one extra pass, so retries is 2.
    EXPECT_EQ(f.boards, 3u);
    EXPECT_EQ(f.boardsPassedFirstTime, 1u);
    EXPECT_EQ(f.boardsPassedInTheEnd, 2u);
    EXPECT_EQ(f.retries, 2u);
    EXPECT_EQ(f.passesWithoutSerial, 1u);
    ASSERT_EQ(f.cycleTimes.size(), 1u);
    // Cycle times come only from passed durations, 10 s and 12 s. The median of those two is 10 s,
    // and p95 and max are 12 s.
    EXPECT_DOUBLE_EQ(f.cycleTimes[0].medianS, 10.0);
    EXPECT_DOUBLE_EQ(f.cycleTimes[0].p95S, 12.0);
    EXPECT_DOUBLE_EQ(f.cycleTimes[0].maxS, 12.0);
    ASSERT_EQ(f.byPort.size(), 2u);
    EXPECT_EQ(f.byPort[0].Total(), 4u);
    // Four passes from 08:00 to 08:03 + 5 s.
    EXPECT_NEAR(f.byPort[0].perHour, 4 / (185000.0 / 3.6e6), 1e-9);
    ASSERT_EQ(f.byImage.size(), 1u);
    EXPECT_EQ(f.byImage[0].name, "9f86d081884c main app.hex +1");
    ASSERT_EQ(f.overTime.size(), 1u);
    // All four failures fall into the one time bucket that overTime holds.
    EXPECT_EQ(f.overTime[0].failed, 4u);

    // A pass the operator stopped is neither a pass nor a failure of the board.
    std::vector<Record> withStops = set;
    // Code 103 named ResultStopped is counted only in stopped. Total, the failure Pareto and the
    // board count match the set without it.
    withStops.push_back(pass("h", 6 * 60000, 4, 103, 3000));
    withStops.back().resultName = "ResultStopped";
    const YieldFigures s = ComputeYieldFigures(withStops, nullptr);
    EXPECT_EQ(s.stopped, 1u);
    EXPECT_EQ(s.Total(), f.Total());
    EXPECT_EQ(s.failures.size(), f.failures.size()) << "no Stop in the Pareto";
    EXPECT_EQ(s.boards, f.boards);
    EXPECT_NE(YieldReportHtml(withStops, {"x.db", "", kMorning, {}}).find("1 update passes stopped by the operator"),
              std::string::npos);

    // Every line PC has its /dev/ttyUSB0: ports are told apart by station.
    std::vector<Record> twoStations = set;
    // Drops the bare record and puts all six passes on /dev/ttyUSB0, odd k on line-1. Rows are
    // then told apart by station, line-1 first with three passes, and the report labels them
    // station and port.
    twoStations.pop_back();
    for (size_t k = 0; k < twoStations.size(); ++k) {
        twoStations[k].port = "/dev/ttyUSB0";
        twoStations[k].station = k % 2 ? "line-1" : "line-2";
    }
    const YieldFigures byStation = ComputeYieldFigures(twoStations, nullptr);
    ASSERT_EQ(byStation.byPort.size(), 2u);
    EXPECT_EQ(byStation.byPort[0].station, "line-1");
    EXPECT_EQ(byStation.byPort[1].station, "line-2");
    EXPECT_EQ(byStation.byPort[0].name, "/dev/ttyUSB0");
    EXPECT_EQ(byStation.byPort[0].Total(), 3u);
    EXPECT_NE(YieldReportHtml(twoStations, {"x.db", "", kMorning, {}}).find("<td>line-1 /dev/ttyUSB0</td>"),
              std::string::npos);

    // A rate over the real span, and said to be short: 100 passes in 30 s.
    std::vector<Record> burst;
    // 100 passes start 300 ms apart and each lasts 300 ms. The span is 99 × 300 + 300 = 30000 ms,
    // so the rate is 100 / (30000 / 3.6e6) = 12000 per hour. The report marks that span as short.
    for (int k = 0; k < 100; ++k) burst.push_back(pass("x" + std::to_string(k), k * 300, {}, 101, 300));
    const YieldFigures quick = ComputeYieldFigures(burst, nullptr);
    ASSERT_EQ(quick.byPort.size(), 1u);
    EXPECT_EQ(quick.byPort[0].spanMs, 30000);
    EXPECT_NEAR(quick.byPort[0].perHour, 12000, 1e-6);
    EXPECT_NE(YieldReportHtml(burst, {"x.db", "", kMorning, {}}).find("12000.0 <span class=\"short\">(over 30 s)</span>"),
              std::string::npos);

    // One quick pass: a span too short for any rate.
    const std::vector<Record> one = {pass("one", 0, {}, 101, 2)};
    // A single 2 ms pass has no known rate and perHour stays 0. The report must not print the
    // naive 3.6e6 / 2 = 1800000.
    const YieldFigures single = ComputeYieldFigures(one, nullptr);
    EXPECT_FALSE(single.byPort[0].RateKnown());
    EXPECT_EQ(single.byPort[0].perHour, 0);
    const std::string oneHtml = YieldReportHtml(one, {"x.db", "", kMorning, {}});
    EXPECT_NE(oneHtml.find("(over 0 s: too short for a rate)"), std::string::npos);
    EXPECT_EQ(oneHtml.find("1800000"), std::string::npos);

    // Stopped and interrupted passes are neither passed nor failed, in the chart as in the tiles.
    const std::vector<Record> mixed = {pass("p", 0, {}, 101, 1000), pass("s", 1000, {}, kStoppedResult, 1000),
                                       pass("i", 2000, {}, kInterruptedResult, 0)};
    // The title counts one passed and no failed, because the stopped and interrupted passes count
    // as neither.
    const std::string mixedHtml = YieldReportHtml(mixed, {"x.db", "", kMorning, {}});
    EXPECT_NE(mixedHtml.find(": 1 passed, 0 failed</title>"), std::string::npos) << mixedHtml;

    // A begun pass is running while its station's last word is recent, and
    // interrupted once that word is old.
    const int64_t now = kMorning + 3600000;
    std::vector<Record> begun = {pass("fresh", 3600000 - 5000, {}, kInterruptedResult, 0),
                                 pass("long", 3600000 - 600000, {}, kInterruptedResult, 590000),
                                 pass("gone", 3600000 - 60000, {}, kInterruptedResult, 0)};
    NameRunning(begun, now);
    EXPECT_EQ(begun[0].resultName, kRunningName);
    EXPECT_EQ(begun[1].resultName, kRunningName) << "its last word was 10 s ago";
    EXPECT_NE(begun[2].resultName, kRunningName);
    const YieldFigures begunFigures = ComputeYieldFigures(begun, nullptr);
    EXPECT_EQ(begunFigures.running, 2u);
    EXPECT_EQ(begunFigures.interrupted, 1u);
    // Running and interrupted passes stay out of Total, which counts only finished update passes.
    EXPECT_EQ(begunFigures.Total(), 0u);

    // Without serial numbers there are only passes.
    std::vector<Record> unnumbered = set;
    // With every serial number removed, no boards can be counted and the report says its figures
    // count passes.
    for (Record& r : unnumbered) r.serialNumber.reset();
    EXPECT_FALSE(ComputeYieldFigures(unnumbered, nullptr).boardsKnown);
    EXPECT_NE(YieldReportHtml(unnumbered, {"x.db", "", kMorning, {}}).find("the figures count passes, not boards"),
              std::string::npos);
}

// Weeks are ISO weeks, the year's edges included; shifts of eight hours from
// 06:00 UTC, the night counted to the day it began.
TEST(YieldFigures, WeeksAndShifts) {
    const int64_t day = 24 * kHour;
    // kHour is an hour in milliseconds; saturday is midnight UTC, eight hours before kMorning.
    const int64_t saturday = kMorning - 8 * kHour;  // 2026-12-12T00:00:00Z
    struct Case {
        int64_t at;
        const char* week;
        const char* shift;
    };
    // ISO weeks can give days at the start of a year to week 53 of the year before. A night shift
    // from 22:00 to 06:00 is labelled by the day it began, so both 23:00 and 05:00 the next
    // morning fall in the same night.
    for (const Case& c : std::vector<Case>{
             {saturday + 8 * kHour, "2026-W50", "2026-12-12 early (06-14 UTC)"},
             {saturday + 2 * day + 14 * kHour, "2026-W51", "2026-12-14 late (14-22 UTC)"},
             {saturday + 2 * day + 23 * kHour, "2026-W51", "2026-12-14 night (22-06 UTC)"},
             {saturday + 3 * day + 5 * kHour, "2026-W51", "2026-12-14 night (22-06 UTC)"},
             {saturday + 20 * day, "2026-W53", "2026-12-31 night (22-06 UTC)"},  // 2027-01-01 00:00, a Friday
             {1609632000000 + 6 * kHour, "2020-W53", "2021-01-03 early (06-14 UTC)"},  // a Sunday
         }) {
        EXPECT_EQ(WeekLabel(c.at), c.week) << c.at;
        EXPECT_EQ(ShiftLabel(c.at), c.shift) << c.at;
    }
}

// What a manager reads first says what the board figures leave out; every
// interrupted pass is listed; failures are broken down by recipe and port.
TEST(YieldReport, HeadlineInterruptedListAndCausesPerGroup) {
    // Like the builder above, but with a port and a recipe. The door recipe gets a digest of 'a'
    // characters and gate one of 'b' characters, and code -1 is named interrupted.
    auto pass = [](const std::string& id, int64_t at, std::optional<uint64_t> serial, int32_t code,
                   const std::string& port, const std::string& recipe) {
        Record r = recordtest::FullRecord(id, kMorning + at);
        r.serialNumber = serial;
        r.resultCode = code;
        r.resultName = code == 101 ? "ResultPass" : code == 110 ? "ResultEraseFailed" : code == -1 ? "interrupted"
                                                                                                   : "ResultVerifyFailed";
        r.port = port;
        r.station = "line-1";
        r.recipeName = recipe;
        r.recipeVersion = "1";
        r.recipeSha256 = recipe == "door" ? std::string(64, 'a') : std::string(64, 'b');
        return r;
    };
    // Update passes are a to e, and f and g are interrupted. Only a and b carry serial numbers, so
    // two boards, while c, d and e have none: "3 of 5". Door failures are b and e, both 110,
    // giving {2, 0}. Gate's one failure is d with 118, giving {0, 1}.
    const std::vector<Record> set = {
        pass("a", 0, 1, 101, "/dev/ttyUSB0", "door"),          pass("b", 60000, 2, 110, "/dev/ttyUSB0", "door"),
        pass("c", 120000, {}, 101, "/dev/ttyUSB1", "gate"),    pass("d", 180000, {}, 118, "/dev/ttyUSB1", "gate"),
        pass("e", 240000, {}, 110, "/dev/ttyUSB1", "door"),    pass("f", 9 * kHour, 7, -1, "/dev/ttyUSB0", "door"),
        pass("g", 9 * kHour + 1000, {}, -1, "/dev/ttyUSB1", "gate")};
    const YieldFigures f = ComputeYieldFigures(set, nullptr);
    ASSERT_EQ(f.interruptedPasses.size(), 2u);
    // Interrupted passes are listed in start order, so f with serial 7 comes first.
    EXPECT_EQ(f.interruptedPasses[0].serialNumber, std::optional<uint64_t>(7));
    ASSERT_EQ(f.failures.size(), 2u);  // ResultEraseFailed twice, then ResultVerifyFailed
    ASSERT_EQ(f.failuresByRecipe.size(), 2u);
    EXPECT_EQ(f.failuresByRecipe[0].name, "door 1 (aaaaaaaaaaaa)");
    EXPECT_EQ(f.failuresByRecipe[0].counts, (std::vector<uint64_t>{2, 0}));
    EXPECT_EQ(f.failuresByRecipe[1].counts, (std::vector<uint64_t>{0, 1}));
    ASSERT_EQ(f.failuresByPort.size(), 2u);
    // /dev/ttyUSB1 has two failures (e with 110 and d with 118) against one on /dev/ttyUSB0, and
    // is listed first with counts {1, 1}.
    EXPECT_EQ(f.failuresByPort[0].name, "/dev/ttyUSB1");
    EXPECT_EQ(f.failuresByPort[0].counts, (std::vector<uint64_t>{1, 1}));
    // a to e fall in the early shift. f and g would open another shift but, being interrupted, are
    // not counted.
    ASSERT_EQ(f.byShift.size(), 1u);  // 08:00 to 08:04 and the interrupted ones, which are not counted
    EXPECT_EQ(f.byShift[0].name, "2026-12-12 early (06-14 UTC)");
    ASSERT_EQ(f.byWeek.size(), 1u);
    EXPECT_EQ(f.byWeek[0].name, "2026-W50");

    const std::string html = YieldReportHtml(set, {"x.db", "", kMorning, {}});
    EXPECT_NE(html.find("first-pass yield of the 2 boards with serial numbers; 3 of 5 update passes had none and "
                        "are not in it"),
              std::string::npos) << html;
    const size_t listed = html.find("<h2>Interrupted passes (2)</h2>");
    ASSERT_NE(listed, std::string::npos) << html;
    // f started nine hours after kMorning, so its row shows 17:00 UTC, then the station, the port
    // and serial 7.
    EXPECT_NE(html.find("<td>2026-12-12T17:00:00</td><td>line-1</td><td>/dev/ttyUSB0</td><td>7</td><td>", listed),
              std::string::npos) << html;
    EXPECT_NE(html.find("<h2>Failures by cause per recipe</h2>"), std::string::npos);
    // The per-port row gives the station and port, then total failures 2, then one for each cause
    // column.
    EXPECT_NE(html.find("<tr><td>line-1 /dev/ttyUSB1</td><td class=\"n\">2</td><td class=\"n\">1</td><td "
                        "class=\"n\">1</td></tr>"),
              std::string::npos) << html;
    EXPECT_NE(html.find("<h2>Yield per shift</h2>"), std::string::npos);
    EXPECT_NE(html.find("<td>2026-W50</td>"), std::string::npos);
}

}  // namespace
