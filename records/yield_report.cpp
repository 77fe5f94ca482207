/*
 * Writes one self-contained HTML page from a list of records. ComputeYieldFigures supplies the
 * figures; each helper here turns one part of them into markup, and YieldReportHtml joins these in
 * a fixed order under a heading and the style sheet. Every text taken from records or the heading
 * passes through Escape, and the charts and bars are inline SVG sized from the counts. Only the
 * slowest-passes list reads records directly, because the figures hold cycle times per part rather
 * than per pass.
 */
#include "records/yield_report.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "records/iso_time.h"
#include "records/safe_text.h"
#include "records/yield_figures.h"

namespace records {
namespace {

// The page says it is UTF-8, and whatever a station was named must read as text.
std::string Escape(const std::string& raw) {
    // VisibleText runs first. Then the five characters with a meaning in HTML become entities, so
    // a station named "<b>" shows as written.
    const std::string text = VisibleText(raw);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    // Fixed(94.04, 1) gives "94.0".
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A whole of 0 gives a dash rather than a division by zero. 47 of 50 gives "94.0 %".
std::string Percent(uint64_t part, uint64_t whole) { return whole ? Fixed(100.0 * double(part) / double(whole), 1) + " %" : "–"; }

// Passed and failed counts of one bucket, copied from the figures.
struct Tally {
    uint64_t passed = 0, failed = 0;
    uint64_t Total() const { return passed + failed; }
};

// Update passes per hour (per day over long periods), passed and failed
// stacked: the figures' own buckets, so the chart counts as the tiles do
// (stopped and interrupted passes are neither).
std::string TimeChart(const YieldFigures& f) {
    if (f.overTime.empty()) return "<p class=\"none\">No update passes.</p>";
    const std::string unit = f.bucket;
    // The width is read back from f.bucket, so it matches the hour or day the buckets were made
    // with.
    const int64_t width = (unit == "day" ? 24 : 1) * int64_t(3600 * 1000);
    const int64_t origin = f.overTime.front().startMs;
    const size_t buckets = f.overTime.size();
    std::vector<Tally> tally(buckets);
    for (size_t b = 0; b < buckets; ++b) tally[b] = {f.overTime[b].passed, f.overTime[b].failed};
    // Starting at 1 keeps the divisor for the bar heights from being 0.
    uint64_t most = 1;
    for (const Tally& t : tally) most = std::max(most, t.Total());
    // A highest bucket of 10 becomes 12, so the grid reads 0, 3, 6, 9 and 12. The scale is never
    // less than 4.
    most = (most + 3) / 4 * 4;  // four whole steps on the scale
    const int chartW = 900, chartH = 220, left = 50, bottom = 40, top = 10;
    // The 840 units between the axis at 50 and the right margin of 10 are shared equally among the
    // buckets.
    const double barW = double(chartW - left - 10) / double(buckets);
    std::string svg = "<h2>Update passes per " + unit + "</h2>\n<svg class=\"chart\" role=\"img\" aria-label=\"update passes per " + unit +
                      "\" width=\"" + std::to_string(chartW) + "\" height=\"" + std::to_string(chartH) +
                      "\" viewBox=\"0 0 " + std::to_string(chartW) + " " + std::to_string(chartH) + "\">\n";
    // Bars have 170 units of height between the top margin and the 40 units left for labels.
    const double plotH = chartH - bottom - top;
    for (int k = 0; k <= 4; ++k) {
        // Five grid lines, a quarter of the plot height apart, from the baseline up, each labelled
        // with its count just left of the axis.
        const double y = top + plotH - plotH * k / 4.0;
        svg += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(chartW - 10) + "\" y1=\"" + Fixed(y, 1) +
               "\" y2=\"" + Fixed(y, 1) + "\" class=\"grid\"/><text x=\"" + std::to_string(left - 6) + "\" y=\"" +
               Fixed(y + 4, 1) + "\" class=\"axis\" text-anchor=\"end\">" + Fixed(double(most) * k / 4.0, 0) + "</text>\n";
    }
    // About eight labels across the chart: 50 buckets label every sixth.
    const size_t labelEvery = std::max<size_t>(1, buckets / 8);
    for (size_t b = 0; b < buckets; ++b) {
        const double x = left + barW * double(b);
        // Heights are proportional to the rounded scale, so a full bar reaches the top grid line
        // only when its count equals most.
        const double passH = plotH * double(tally[b].passed) / double(most);
        const double failH = plotH * double(tally[b].failed) / double(most);
        // The hourly chart keeps the first 13 characters of the ISO stamp, date and hour; the
        // daily chart keeps the first 10, the date.
        const std::string from = IsoTime(origin + int64_t(b) * width).substr(0, unit == "hour" ? 13 : 10);
        const std::string title = "<title>" + from + (unit == "hour" ? ":00" : "") + ": " + std::to_string(tally[b].passed) +
                                  " passed, " + std::to_string(tally[b].failed) + " failed</title>";
        // Empty parts draw no rect. A bar is at least one unit wide, and 2 narrower than its slot
        // to leave a gap.
        if (tally[b].passed)
            svg += "<rect class=\"pass\" x=\"" + Fixed(x + 1, 1) + "\" y=\"" + Fixed(top + plotH - passH, 1) + "\" width=\"" +
                   Fixed(std::max(1.0, barW - 2), 1) + "\" height=\"" + Fixed(passH, 1) + "\">" + title + "</rect>\n";
        if (tally[b].failed)
            svg += "<rect class=\"fail\" x=\"" + Fixed(x + 1, 1) + "\" y=\"" + Fixed(top + plotH - passH - failH, 1) +
                   "\" width=\"" + Fixed(std::max(1.0, barW - 2), 1) + "\" height=\"" + Fixed(failH, 1) + "\">" + title +
                   "</rect>\n";
        // Labels show month and day, with the hour added on the hourly chart, for example "14h".
        if (b % labelEvery == 0)
            svg += "<text class=\"axis\" x=\"" + Fixed(x + barW / 2, 1) + "\" y=\"" + std::to_string(chartH - bottom + 16) +
                   "\" text-anchor=\"middle\">" + Escape(unit == "hour" ? from.substr(5, 5) + " " + from.substr(11, 2) + "h"
                                                                       : from.substr(5, 5)) +
                   "</text>\n";
    }
    svg += "</svg>\n<p class=\"legend\"><span class=\"key pass\"></span> passed <span class=\"key fail\"></span> failed</p>\n";
    return svg;
}

// An hourly rate, and the span it comes from when that is too short to mean much.
std::string PerHour(const GroupFigures& g) {
    // A span of 0, as that of a single pass lasting no time, gives no rate at all.
    if (g.spanMs <= 0) return "<span class=\"short\">(no span)</span>";
    // Under ten seconds only the span shows. Under ten minutes the rate shows with its span: 6
    // passes over 300 s read "72.0 (over 300 s)".
    if (!g.RateKnown())
        return "<span class=\"short\">(over " + Fixed(double(g.spanMs) / 1000.0, 0) + " s: too short for a rate)</span>";
    std::string text = Fixed(g.perHour, 1);
    if (g.ShortSpan()) text += " <span class=\"short\">(over " + Fixed(double(g.spanMs) / 1000.0, 0) + " s)</span>";
    return text;
}

// A table of groups: passes, yield drawn as a bar, passes an hour.
std::string GroupTable(const std::string& title, const std::string& column, const std::vector<GroupFigures>& groups) {
    std::string html = "<section><h2>" + Escape(title) + "</h2>\n<table><tr><th>" + Escape(column) +
                       "</th><th class=\"n\">Passes</th><th class=\"n\">Passed</th><th class=\"n\">Failed</th>"
                       "<th class=\"n\">Yield</th><th></th><th class=\"n\">Passes / hour</th></tr>\n";
    for (const GroupFigures& g : groups) {
        // An empty group has yield 0. The bar is 200 units wide at 100 % and sits over a
        // failure-coloured background, so the rest of it shows the failed share.
        const double yield = g.Total() ? double(g.passed) / double(g.Total()) : 0;
        // Port rows carry their station, because port names repeat across stations.
        const std::string name = g.station.empty() ? g.name : g.station + " " + g.name;
        html += "<tr><td>" + Escape(name) + "</td><td class=\"n\">" + std::to_string(g.Total()) + "</td><td class=\"n\">" +
                std::to_string(g.passed) + "</td><td class=\"n\">" + std::to_string(g.failed) + "</td><td class=\"n\">" +
                Percent(g.passed, g.Total()) +
                "</td><td><svg class=\"bar\" viewBox=\"0 0 200 14\" width=\"160\" height=\"12\"><rect class=\"failbg\" "
                "width=\"200\" height=\"14\"/><rect class=\"pass\" width=\"" + Fixed(200 * yield, 1) +
                "\" height=\"14\"/></svg></td><td class=\"n\">" + PerHour(g) + "</td></tr>\n";
    }
    return html + "</table></section>\n";
}

// Failures by cause, most frequent first, with the share each adds up to.
std::string ParetoTable(const YieldFigures& f) {
    std::string html = "<section><h2>Failures by cause</h2>\n";
    if (f.failures.empty()) return html + "<p class=\"none\">No failures.</p></section>\n";
    // Bars are scaled to the first cause, the most frequent, and drawn at least one unit wide.
    const uint64_t most = f.failures.front().count;
    html += "<table class=\"pareto\"><tr><th>Result</th><th>Code</th><th class=\"n\">Failures</th><th class=\"n\">Share</th>"
            "<th class=\"n\">Cumulative</th><th></th></tr>\n";
    for (const FailureCause& c : f.failures) {
        // The result's text is shown where given, else its name; the code column adds the name
        // after the number.
        html += "<tr><td>" + Escape(c.text.empty() ? c.name : c.text) + "</td><td class=\"code\">" +
                std::to_string(c.code) + (c.name.empty() ? "" : " " + Escape(c.name)) + "</td><td class=\"n\">" +
                std::to_string(c.count) + "</td><td class=\"n\">" + Fixed(100 * c.share, 1) + " %</td><td class=\"n\">" +
                Fixed(100 * c.cumulative, 1) +
                " %</td><td><svg class=\"bar\" viewBox=\"0 0 200 14\" width=\"160\" height=\"12\"><rect class=\"fail\" "
                "width=\"" + Fixed(std::max(1.0, 200.0 * double(c.count) / double(most)), 1) +
                "\" height=\"14\"/></svg></td></tr>\n";
    }
    return html + "</table></section>\n";
}

std::string CycleTable(const YieldFigures& f) {
    std::string html = "<section><h2>Cycle time per part (passed updates)</h2>\n";
    // cycleTimes holds only parts with passed update passes.
    if (f.cycleTimes.empty()) return html + "<p class=\"none\">No passed updates.</p></section>\n";
    html += "<table><tr><th>Part</th><th class=\"n\">Passes</th><th class=\"n\">Median (s)</th><th class=\"n\">95th "
            "percentile (s)</th><th class=\"n\">Longest (s)</th></tr>\n";
    for (const CycleTimes& t : f.cycleTimes)
        html += "<tr><td>" + Escape(t.part) + "</td><td class=\"n\">" + std::to_string(t.passes) + "</td><td class=\"n\">" +
                Fixed(t.medianS, 2) + "</td><td class=\"n\">" + Fixed(t.p95S, 2) + "</td><td class=\"n\">" +
                Fixed(t.maxS, 2) + "</td></tr>\n";
    return html + "</table></section>\n";
}

// The figures a manager reads first, large.
std::string Tiles(const YieldFigures& f, uint64_t otherPasses) {
    // cls is appended to "tile" as it stands, so each one passed begins with a space.
    auto tile = [](const std::string& value, const std::string& label, const std::string& cls = "") {
        return "<div class=\"tile" + cls + "\"><div class=\"value\">" + value + "</div><div class=\"what\">" + label +
               "</div></div>";
    };
    std::string html = "<div class=\"tiles\">";
    html += tile(Percent(f.passed, f.Total()), "yield of update passes", " main");
    html += tile(std::to_string(f.Total()), "update passes");
    html += tile(std::to_string(f.passed), "passed", " good");
    // The failed count is coloured as bad only when it is not zero.
    html += tile(std::to_string(f.failed), "failed", f.failed ? " bad" : "");
    // Board tiles appear only when some update pass carried a serial number.
    if (f.boardsKnown) {
        html += tile(std::to_string(f.boards), "boards (by serial number)");
        // Passes without a number are no board: the headline says how many it leaves out.
        html += tile(Percent(f.boardsPassedFirstTime, f.boards),
                     f.passesWithoutSerial
                         ? "first-pass yield of the " + std::to_string(f.boards) + " boards with serial numbers; " +
                               std::to_string(f.passesWithoutSerial) + " of " + std::to_string(f.Total()) +
                               " update passes had none and are not in it"
                         : "first-pass yield of boards");
        html += tile(Percent(f.boardsPassedInTheEnd, f.boards), "boards passed in the end");
        html += tile(std::to_string(f.retries), "retries");
    }
    html += "</div>\n<p class=\"meta\">";
    if (f.boardsKnown)
        html += "A board is its serial number: a second pass of one board is a retry. " +
                std::to_string(f.passesWithoutSerial) + " update passes carried no serial number. ";
    else
        html += "No serial numbers in these records: the figures count passes, not boards. ";
    // otherPasses comes in as an argument; YieldReportHtml passes the figures' own count.
    html += std::to_string(otherPasses) + " other passes (dump, info)";
    // Stopped, interrupted and running passes are mentioned only when there are any.
    if (f.stopped) html += "; " + std::to_string(f.stopped) + " update passes stopped by the operator, not counted";
    if (f.interrupted)
        html += "; " + std::to_string(f.interrupted) +
                " update passes interrupted (begun, never completed: the station stopped or lost power), not counted";
    if (f.running) html += "; " + std::to_string(f.running) + " update passes being programmed now, not counted yet";
    html += ".</p>\n";
    return html;
}

// Every interrupted pass, as failures are listed: where and when, and which board.
std::string InterruptedTable(const YieldFigures& f) {
    if (f.interruptedPasses.empty()) return {};
    // At most 200 rows are shown, oldest first, and a closing line says how many more there are.
    constexpr size_t kShown = 200;
    std::string html = "<section><h2>Interrupted passes (" + std::to_string(f.interruptedPasses.size()) +
                       ")</h2>\n<p class=\"meta\">Begun and never completed: the station stopped or lost power. "
                       "What these boards hold is unknown.</p>\n<table><tr><th>Started (UTC)</th><th>Station</th>"
                       "<th>Port</th><th>Serial</th><th>Part</th></tr>\n";
    for (size_t k = 0; k < f.interruptedPasses.size() && k < kShown; ++k) {
        const InterruptedPass& p = f.interruptedPasses[k];
        // The start is cut to whole seconds, and an unnumbered pass leaves the serial cell empty.
        html += "<tr><td>" + IsoTime(p.startedMs).substr(0, 19) + "</td><td>" + Escape(p.station) + "</td><td>" +
                Escape(p.port) + "</td><td>" + (p.serialNumber ? std::to_string(*p.serialNumber) : "") + "</td><td>" +
                Escape(p.part) + "</td></tr>\n";
    }
    html += "</table>\n";
    if (f.interruptedPasses.size() > kShown)
        html += "<p class=\"meta\">and " + std::to_string(f.interruptedPasses.size() - kShown) +
                " more (kelpie log lists every record).</p>\n";
    return html + "</section>\n";
}

// Failures by cause within each group: a column per cause of the Pareto.
std::string CauseTable(const std::string& title, const std::string& column, const YieldFigures& f,
                       const std::vector<CauseCounts>& groups) {
    // A list without failures writes no section at all.
    if (groups.empty()) return {};
    std::string html = "<section><h2>" + Escape(title) + "</h2>\n<table><tr><th>" + Escape(column) +
                       "</th><th class=\"n\">Failed</th>";
    // One column per cause, in the causes' order, which is the order of each group's counts.
    for (const FailureCause& c : f.failures)
        html += "<th class=\"n\">" + Escape(c.text.empty() ? c.name : c.text) + "</th>";
    html += "</tr>\n";
    for (const CauseCounts& g : groups) {
        html += "<tr><td>" + Escape(g.station.empty() ? g.name : g.station + " " + g.name) + "</td><td class=\"n\">" +
                std::to_string(g.failed) + "</td>";
        // Zero counts leave the cell empty, so only the causes a group had show numbers.
        for (uint64_t n : g.counts) html += "<td class=\"n\">" + (n ? std::to_string(n) : std::string()) + "</td>";
        html += "</tr>\n";
    }
    return html + "</table></section>\n";
}

// The list is taken by value, so partial_sort reorders a copy. Only the first ten, longest first,
// are put in order; equal durations come in no set order, and fewer records give a shorter table.
std::string SlowestTable(std::vector<const Record*> updates) {
    const size_t shown = std::min<size_t>(10, updates.size());
    std::partial_sort(updates.begin(), updates.begin() + ptrdiff_t(shown), updates.end(),
                      [](const Record* a, const Record* b) { return a->durationMs > b->durationMs; });
    std::string html = "<h2>Slowest passes</h2>\n<table><tr><th>Started (UTC)</th><th>Station</th><th>Port</th><th>Part</th>"
                       "<th>Serial</th><th>Result</th><th>Seconds</th></tr>\n";
    for (size_t k = 0; k < shown; ++k) {
        const Record& r = *updates[k];
        // The result column shows the record's own result name, since these passes are not limited
        // to failures.
        html += "<tr><td>" + IsoTime(r.startedMs).substr(0, 19) + "</td><td>" + Escape(r.station) + "</td><td>" +
                Escape(r.port) + "</td><td>" + Escape(r.part) + "</td><td>" +
                (r.serialNumber ? std::to_string(*r.serialNumber) : "") + "</td><td>" + Escape(r.resultName) + "</td><td>" +
                Fixed(double(r.durationMs) / 1000.0, 2) + "</td></tr>\n";
    }
    return html + "</table>\n";
}

// The class names match the markup above: pass and fail colour the bars, legend keys and spans
// alike, failbg is the background of yield bars, and short and none grey out notes. The print
// rules keep each section and heading together, and keep the colours when printing.
constexpr const char* kStyle = R"css(
body { font-family: "DejaVu Sans", sans-serif; margin: 24px auto; padding: 0 16px; max-width: 1000px; color: #222; }
h1 { font-size: 26px; margin: 0 0 4px; }
h2 { font-size: 18px; margin: 26px 0 8px; border-bottom: 2px solid #2e8b57; padding-bottom: 3px; }
p.meta { color: #555; margin: 2px 0; font-size: 13px; }
table { border-collapse: collapse; }
th, td { border-bottom: 1px solid #ddd; padding: 4px 10px; text-align: left; font-size: 14px; }
th { background: #f3f3f3; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
td.code { color: #666; font-size: 12px; }
.tiles { display: flex; flex-wrap: wrap; gap: 10px; margin: 16px 0 6px; }
.tile { border: 1px solid #ddd; border-radius: 6px; padding: 10px 14px; min-width: 120px; }
.tile .value { font-size: 30px; font-weight: bold; }
.tile .what { font-size: 12px; color: #555; }
.tile.main .value { font-size: 44px; color: #2e8b57; }
.tile.good .value { color: #2e8b57; } .tile.bad .value { color: #c0392b; }
svg.chart { width: 100%; height: auto; }
svg text { font-family: "DejaVu Sans", sans-serif; }
.axis { font-size: 11px; fill: #555; }
.label { font-size: 13px; fill: #222; }
.grid { stroke: #e5e5e5; }
.pass { fill: #2e8b57; }
.fail { fill: #c0392b; }
.failbg { fill: #f2c4be; }
.key { display: inline-block; width: 12px; height: 12px; vertical-align: middle; }
span.pass { background: #2e8b57; } span.fail { background: #c0392b; }
.none { color: #777; }
.short { color: #777; font-size: 85%; }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
@page { size: A4; margin: 12mm; }
@media print {
  body { margin: 0; padding: 0; max-width: none; font-size: 12px; }
  section { break-inside: avoid; }
  h2 { break-after: avoid; }
  th, td { font-size: 11px; padding: 2px 6px; }
  .tile .value { font-size: 22px; } .tile.main .value { font-size: 32px; }
}
)css";

}  // namespace

std::string YieldReportHtml(const std::vector<Record>& records, const ReportHeading& heading) {
    const YieldFigures figures = ComputeYieldFigures(records, heading.resultText);
    // Every record whose command is update, stopped and interrupted ones included, since the
    // slowest list does not go by result.
    std::vector<const Record*> updates;  // the slowest of them are listed
    updates.reserve(records.size());
    for (const Record& r : records)
        if (r.command == "update") updates.push_back(&r);
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>Kelpie production report</title>\n<style>";
    html += kStyle;
    html += "</style></head><body>\n<header><h1>Kelpie production report</h1>\n";
    // The source and selection come from the caller and are escaped like record text.
    html += "<p class=\"meta\">Records: " + Escape(heading.source) + "</p>\n";
    if (!heading.selection.empty()) html += "<p class=\"meta\">Selection: " + Escape(heading.selection) + "</p>\n";
    // The range line appears only when there are records, since firstMs and lastMs are 0 without
    // them.
    if (!records.empty())
        html += "<p class=\"meta\">From " + IsoTime(figures.firstMs).substr(0, 19) + " to " +
                IsoTime(figures.lastMs).substr(0, 19) + " UTC</p>\n";
    html += "<p class=\"meta\">Written " + IsoTime(heading.generatedMs).substr(0, 19) + " UTC</p></header>\n";
    // The headline tiles and the chart come first, then the failure causes, then the per-group
    // tables, and the slowest passes end the page.
    html += Tiles(figures, figures.otherPasses);
    // TimeChart returns a heading and chart, or a note when there are no update passes, so the
    // section wrapper is added here.
    html += "<section>" + TimeChart(figures) + "</section>\n";
    html += ParetoTable(figures);
    html += CauseTable("Failures by cause per recipe", "Recipe", figures, figures.failuresByRecipe);
    html += CauseTable("Failures by cause per port", "Station and port", figures, figures.failuresByPort);
    html += InterruptedTable(figures);
    html += GroupTable("Yield per part", "Part", figures.byPart);
    html += CycleTable(figures);
    html += GroupTable("Yield per station", "Station", figures.byStation);
    html += GroupTable("Yield per port", "Station and port", figures.byPort);
    html += GroupTable("Yield per image", "Image (SHA-256, file)", figures.byImage);
    html += GroupTable("Yield per recipe", "Recipe (name, version, SHA-256)", figures.byRecipe);
    html += GroupTable("Yield per shift", "Shift", figures.byShift);
    html += GroupTable("Yield per week", "Week (ISO)", figures.byWeek);
    html += "<section>" + SlowestTable(updates) + "</section>\n";
    html += "</body></html>\n";
    return html;
}

}  // namespace records
