#include "records/yield_report.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "records/iso_time.h"
#include "records/safe_text.h"

namespace records {
namespace {

// The page says it is UTF-8, and whatever a station was named must read as text.
std::string Escape(const std::string& raw) {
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
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Percent(uint64_t part, uint64_t whole) { return whole ? Fixed(100.0 * double(part) / double(whole), 1) + " %" : "–"; }

struct Tally {
    uint64_t passed = 0, failed = 0;
    uint64_t Total() const { return passed + failed; }
};

bool Passed(const Record& r) { return r.resultCode == kPassResult; }

// Boards per hour (per day over long periods), passes and failures stacked.
std::string TimeChart(const std::vector<const Record*>& updates) {
    if (updates.empty()) return "<p class=\"none\">No update passes.</p>";
    int64_t first = updates.front()->startedMs, last = first;
    for (const Record* r : updates) {
        first = std::min(first, r->startedMs);
        last = std::max(last, r->startedMs);
    }
    const int64_t hour = 3600 * 1000;
    int64_t width = hour;
    std::string unit = "hour";
    if ((last - first) / hour + 1 > 240) {
        width = 24 * hour;
        unit = "day";
    }
    const int64_t origin = first - first % width;
    const size_t buckets = size_t((last - origin) / width + 1);
    std::vector<Tally> tally(buckets);
    for (const Record* r : updates) {
        Tally& t = tally[size_t((r->startedMs - origin) / width)];
        (Passed(*r) ? t.passed : t.failed)++;
    }
    uint64_t most = 1;
    for (const Tally& t : tally) most = std::max(most, t.Total());
    most = (most + 3) / 4 * 4;  // four whole steps on the scale
    const int chartW = 900, chartH = 220, left = 50, bottom = 40, top = 10;
    const double barW = double(chartW - left - 10) / double(buckets);
    std::string svg = "<h2>Boards per " + unit + "</h2>\n<svg class=\"chart\" role=\"img\" aria-label=\"boards per " + unit +
                      "\" width=\"" + std::to_string(chartW) + "\" height=\"" + std::to_string(chartH) +
                      "\" viewBox=\"0 0 " + std::to_string(chartW) + " " + std::to_string(chartH) + "\">\n";
    const double plotH = chartH - bottom - top;
    for (int k = 0; k <= 4; ++k) {
        const double y = top + plotH - plotH * k / 4.0;
        svg += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(chartW - 10) + "\" y1=\"" + Fixed(y, 1) +
               "\" y2=\"" + Fixed(y, 1) + "\" class=\"grid\"/><text x=\"" + std::to_string(left - 6) + "\" y=\"" +
               Fixed(y + 4, 1) + "\" class=\"axis\" text-anchor=\"end\">" + Fixed(double(most) * k / 4.0, 0) + "</text>\n";
    }
    const size_t labelEvery = std::max<size_t>(1, buckets / 8);
    for (size_t b = 0; b < buckets; ++b) {
        const double x = left + barW * double(b);
        const double passH = plotH * double(tally[b].passed) / double(most);
        const double failH = plotH * double(tally[b].failed) / double(most);
        const std::string from = IsoTime(origin + int64_t(b) * width).substr(0, unit == "hour" ? 13 : 10);
        const std::string title = "<title>" + from + (unit == "hour" ? ":00" : "") + ": " + std::to_string(tally[b].passed) +
                                  " passed, " + std::to_string(tally[b].failed) + " failed</title>";
        if (tally[b].passed)
            svg += "<rect class=\"pass\" x=\"" + Fixed(x + 1, 1) + "\" y=\"" + Fixed(top + plotH - passH, 1) + "\" width=\"" +
                   Fixed(std::max(1.0, barW - 2), 1) + "\" height=\"" + Fixed(passH, 1) + "\">" + title + "</rect>\n";
        if (tally[b].failed)
            svg += "<rect class=\"fail\" x=\"" + Fixed(x + 1, 1) + "\" y=\"" + Fixed(top + plotH - passH - failH, 1) +
                   "\" width=\"" + Fixed(std::max(1.0, barW - 2), 1) + "\" height=\"" + Fixed(failH, 1) + "\">" + title +
                   "</rect>\n";
        if (b % labelEvery == 0)
            svg += "<text class=\"axis\" x=\"" + Fixed(x + barW / 2, 1) + "\" y=\"" + std::to_string(chartH - bottom + 16) +
                   "\" text-anchor=\"middle\">" + Escape(unit == "hour" ? from.substr(5, 5) + " " + from.substr(11, 2) + "h"
                                                                       : from.substr(5, 5)) +
                   "</text>\n";
    }
    svg += "</svg>\n<p class=\"legend\"><span class=\"key pass\"></span> passed <span class=\"key fail\"></span> failed</p>\n";
    return svg;
}

// A table of groups with their yield drawn as a bar.
std::string YieldTable(const std::string& title, const std::string& column, const std::map<std::string, Tally>& groups) {
    std::string html = "<h2>" + Escape(title) + "</h2>\n<table><tr><th>" + Escape(column) +
                       "</th><th>Boards</th><th>Passed</th><th>Failed</th><th>Yield</th><th></th></tr>\n";
    for (const auto& [name, t] : groups) {
        const double yield = t.Total() ? double(t.passed) / double(t.Total()) : 0;
        html += "<tr><td>" + Escape(name) + "</td><td>" + std::to_string(t.Total()) + "</td><td>" + std::to_string(t.passed) +
                "</td><td>" + std::to_string(t.failed) + "</td><td>" + Percent(t.passed, t.Total()) +
                "</td><td><svg class=\"bar\" width=\"200\" height=\"14\"><rect class=\"failbg\" width=\"200\" height=\"14\"/>"
                "<rect class=\"pass\" width=\"" + Fixed(200 * yield, 1) + "\" height=\"14\"/></svg></td></tr>\n";
    }
    return html + "</table>\n";
}

std::string FailureChart(const std::map<std::string, uint64_t>& failures) {
    if (failures.empty()) return "<h2>Failures by result</h2>\n<p class=\"none\">No failures.</p>\n";
    std::vector<std::pair<std::string, uint64_t>> rows(failures.begin(), failures.end());
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const uint64_t most = rows.front().second;
    const int rowH = 24, labelW = 260, barW = 500;
    const int height = rowH * int(rows.size()) + 8;
    std::string svg = "<h2>Failures by result</h2>\n<svg class=\"chart\" role=\"img\" aria-label=\"failures by result\" width=\"" +
                      std::to_string(labelW + barW + 80) + "\" height=\"" + std::to_string(height) + "\">\n";
    for (size_t k = 0; k < rows.size(); ++k) {
        const int y = 4 + rowH * int(k);
        const double w = double(barW) * double(rows[k].second) / double(most);
        svg += "<text class=\"label\" x=\"" + std::to_string(labelW - 8) + "\" y=\"" + std::to_string(y + 16) +
               "\" text-anchor=\"end\">" + Escape(rows[k].first) + "</text><rect class=\"fail\" x=\"" + std::to_string(labelW) +
               "\" y=\"" + std::to_string(y + 3) + "\" width=\"" + Fixed(std::max(1.0, w), 1) + "\" height=\"" +
               std::to_string(rowH - 6) + "\"/><text class=\"label\" x=\"" + Fixed(labelW + w + 6, 1) + "\" y=\"" +
               std::to_string(y + 16) + "\">" + std::to_string(rows[k].second) + "</text>\n";
    }
    return svg + "</svg>\n";
}

std::string SlowestTable(std::vector<const Record*> updates) {
    const size_t shown = std::min<size_t>(10, updates.size());
    std::partial_sort(updates.begin(), updates.begin() + ptrdiff_t(shown), updates.end(),
                      [](const Record* a, const Record* b) { return a->durationMs > b->durationMs; });
    std::string html = "<h2>Slowest passes</h2>\n<table><tr><th>Started (UTC)</th><th>Station</th><th>Port</th><th>Part</th>"
                       "<th>Serial</th><th>Result</th><th>Seconds</th></tr>\n";
    for (size_t k = 0; k < shown; ++k) {
        const Record& r = *updates[k];
        html += "<tr><td>" + IsoTime(r.startedMs).substr(0, 19) + "</td><td>" + Escape(r.station) + "</td><td>" +
                Escape(r.port) + "</td><td>" + Escape(r.part) + "</td><td>" +
                (r.serialNumber ? std::to_string(*r.serialNumber) : "") + "</td><td>" + Escape(r.resultName) + "</td><td>" +
                Fixed(double(r.durationMs) / 1000.0, 2) + "</td></tr>\n";
    }
    return html + "</table>\n";
}

constexpr const char* kStyle = R"css(
body { font-family: sans-serif; margin: 24px; color: #222; }
h1 { font-size: 22px; margin-bottom: 4px; }
h2 { font-size: 17px; margin-top: 28px; }
p.meta { color: #555; margin: 2px 0; }
table { border-collapse: collapse; }
th, td { border-bottom: 1px solid #ddd; padding: 4px 10px; text-align: left; font-size: 14px; }
th { background: #f3f3f3; }
.totals td { font-size: 16px; }
svg text { font-family: sans-serif; }
.axis { font-size: 11px; fill: #555; }
.label { font-size: 13px; fill: #222; }
.grid { stroke: #e5e5e5; }
.pass { fill: #2e8b57; }
.fail { fill: #c0392b; }
.failbg { fill: #f2c4be; }
.key { display: inline-block; width: 12px; height: 12px; vertical-align: middle; }
span.pass { background: #2e8b57; } span.fail { background: #c0392b; }
.none { color: #777; }
)css";

}  // namespace

std::string YieldReportHtml(const std::vector<Record>& records, const ReportHeading& heading) {
    std::vector<const Record*> updates;
    updates.reserve(records.size());
    Tally all;
    std::map<std::string, Tally> byPart, byStation;
    std::map<std::string, uint64_t> failures;
    for (const Record& r : records) {
        if (r.command != "update") continue;
        updates.push_back(&r);
        const bool passed = Passed(r);
        (passed ? all.passed : all.failed)++;
        (passed ? byPart[r.part].passed : byPart[r.part].failed)++;
        (passed ? byStation[r.station].passed : byStation[r.station].failed)++;
        if (!passed) failures[r.resultName.empty() ? std::to_string(r.resultCode) : r.resultName]++;
    }
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>Kelpie production report</title>\n<style>";
    html += kStyle;
    html += "</style></head><body>\n<h1>Kelpie production report</h1>\n";
    html += "<p class=\"meta\">Records: " + Escape(heading.source) + "</p>\n";
    if (!heading.selection.empty()) html += "<p class=\"meta\">Selection: " + Escape(heading.selection) + "</p>\n";
    if (!records.empty()) {
        int64_t first = records.front().startedMs, last = first;
        for (const Record& r : records) {
            first = std::min(first, r.startedMs);
            last = std::max(last, r.startedMs);
        }
        html += "<p class=\"meta\">From " + IsoTime(first).substr(0, 19) + " to " + IsoTime(last).substr(0, 19) + " UTC</p>\n";
    }
    html += "<p class=\"meta\">Written " + IsoTime(heading.generatedMs).substr(0, 19) + " UTC</p>\n";
    html += "<table class=\"totals\"><tr><th>Update passes</th><th>Passed</th><th>Failed</th><th>Yield</th>"
            "<th>Other passes (dump, info)</th></tr><tr><td>" +
            std::to_string(all.Total()) + "</td><td>" + std::to_string(all.passed) + "</td><td>" + std::to_string(all.failed) +
            "</td><td>" + Percent(all.passed, all.Total()) + "</td><td>" + std::to_string(records.size() - updates.size()) +
            "</td></tr></table>\n";
    html += TimeChart(updates);
    html += YieldTable("Yield per part", "Part", byPart);
    html += YieldTable("Yield per station", "Station", byStation);
    html += FailureChart(failures);
    html += SlowestTable(updates);
    html += "</body></html>\n";
    return html;
}

}  // namespace records
