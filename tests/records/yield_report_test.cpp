// The yield report: what it counts, that it names nothing unescaped, and that
// a real browser renders it with its charts (a screenshot is kept).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "record_samples.h"
#include "records/yield_figures.h"
#include "records/yield_report.h"
#include "support/temp_dir.h"

namespace {

using namespace records;

constexpr int64_t kHour = 3600 * 1000;
constexpr int64_t kMorning = 1797062400000;  // 2026-12-12T08:00:00Z

// Three hours of two stations: 30 boards of RZ-310 (3 failed erasing), 10 of
// RZ-510 (2 failed verifying), and a dump.
std::vector<Record> Shift() {
    std::vector<Record> shift;
    for (int k = 0; k < 40; ++k) {
        Record r = recordtest::FullRecord("id-" + std::to_string(k), kMorning + k * (3 * kHour / 40));
        r.part = k % 4 == 3 ? "RZ-510" : "RZ-310";
        r.station = k % 2 ? "line <2>" : "line-1";
        r.durationMs = 3000 + k * 10;
        r.serialNumber = 1000 + k;
        if (k == 3 || k == 7) r.resultCode = 118, r.resultName = "ResultVerifyFailed";
        if (k == 4 || k == 8 || k == 12) r.resultCode = 110, r.resultName = "ResultEraseFailed";
        shift.push_back(r);
    }
    shift.push_back(recordtest::BareRecord("dump-1", kMorning + kHour));
    return shift;
}

TEST(YieldReport, CountsAndEscapes) {
    const std::string html = YieldReportHtml(Shift(), {"/data/production.db", "--part RZ-310", kMorning + 4 * kHour, {}});
    EXPECT_NE(html.find("<div class=\"value\">87.5 %</div><div class=\"what\">yield of update passes</div>"),
              std::string::npos) << html;
    EXPECT_NE(html.find("<div class=\"value\">40</div><div class=\"what\">update passes</div>"), std::string::npos);
    EXPECT_NE(html.find("1 other passes (dump, info)"), std::string::npos);
    const std::string n = "</td><td class=\"n\">";
    EXPECT_NE(html.find("<td>RZ-310" + n + "30" + n + "27" + n + "3" + n + "90.0 %</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>RZ-510" + n + "10" + n + "8" + n + "2" + n + "80.0 %</td>"), std::string::npos);
    EXPECT_NE(html.find("line &lt;2&gt;"), std::string::npos);
    EXPECT_EQ(html.find("line <2>"), std::string::npos);
    EXPECT_NE(html.find("Boards per hour"), std::string::npos);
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

    const std::string empty = YieldReportHtml({}, {"x.db", "", kMorning, {}});
    EXPECT_NE(empty.find("No update passes."), std::string::npos);
    EXPECT_NE(empty.find("No failures."), std::string::npos);
}

// A known set: three boards by serial number, one of them retried to a pass,
// one failed twice, and a pass without a number.
TEST(YieldFigures, ParetoBoardsCycleTimesAndGroups) {
    auto pass = [](const std::string& id, int64_t at, std::optional<uint64_t> serial, int32_t code, int64_t ms) {
        Record r = recordtest::FullRecord(id, kMorning + at);
        r.serialNumber = serial;
        r.resultCode = code;
        r.resultName = code == 101 ? "ResultPass" : code == 110 ? "ResultEraseFailed" : "ResultVerifyFailed";
        r.durationMs = ms;
        r.port = at < 4 * 60000 ? "/dev/ttyUSB0" : "/dev/ttyUSB1";
        return r;
    };
    const std::vector<Record> set = {pass("a", 0, 1, 101, 10000),         pass("b", 60000, 2, 110, 20000),
                                     pass("c", 2 * 60000, 2, 101, 12000), pass("d", 3 * 60000, 3, 118, 5000),
                                     pass("e", 4 * 60000, 3, 110, 5000),  pass("f", 5 * 60000, {}, 110, 5000),
                                     recordtest::BareRecord("g", kMorning)};
    const YieldFigures f = ComputeYieldFigures(set, [](int32_t code, const std::string&) { return "T" + std::to_string(code); });
    EXPECT_EQ(f.Total(), 6u);
    EXPECT_EQ(f.passed, 2u);
    EXPECT_EQ(f.otherPasses, 1u);
    ASSERT_EQ(f.failures.size(), 2u);
    EXPECT_EQ(f.failures[0].code, 110);
    EXPECT_EQ(f.failures[0].text, "T110");
    EXPECT_EQ(f.failures[0].count, 3u);
    EXPECT_DOUBLE_EQ(f.failures[0].cumulative, 0.75);
    EXPECT_DOUBLE_EQ(f.failures[1].share, 0.25);
    EXPECT_DOUBLE_EQ(f.failures[1].cumulative, 1.0);
    EXPECT_TRUE(f.boardsKnown);
    EXPECT_EQ(f.boards, 3u);
    EXPECT_EQ(f.boardsPassedFirstTime, 1u);
    EXPECT_EQ(f.boardsPassedInTheEnd, 2u);
    EXPECT_EQ(f.retries, 2u);
    EXPECT_EQ(f.passesWithoutSerial, 1u);
    ASSERT_EQ(f.cycleTimes.size(), 1u);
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
    EXPECT_EQ(f.overTime[0].failed, 4u);

    // Without serial numbers there are only passes.
    std::vector<Record> unnumbered = set;
    for (Record& r : unnumbered) r.serialNumber.reset();
    EXPECT_FALSE(ComputeYieldFigures(unnumbered, nullptr).boardsKnown);
    EXPECT_NE(YieldReportHtml(unnumbered, {"x.db", "", kMorning, {}}).find("the figures count passes, not boards"),
              std::string::npos);
}

std::string Chromium() {
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (access(path, X_OK) == 0) return path;
    return "";
}

// Runs the browser headless on the page; false when it did not end well.
bool RunChromium(const std::vector<std::string>& args, std::string* out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(fds[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    char buffer[65536];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        if (out) out->append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(YieldReport, RendersInABrowserWithItsCharts) {
    const std::string chromium = Chromium();
    if (chromium.empty()) GTEST_SKIP() << "no chromium here (./run installs it)";
    testsupport::TempDir dir;
    const std::string page = dir.File("report.html");
    testsupport::WriteFile(page, YieldReportHtml(Shift(), {"/data/production.db", "", kMorning + 4 * kHour, {}}));
    const std::vector<std::string> common = {chromium, "--headless=new", "--no-sandbox", "--disable-gpu",
                                             "--disable-dev-shm-usage", "--no-first-run",
                                             "--user-data-dir=" + dir.File("profile"), "--window-size=1000,1500"};

    // The browser's own reading of the page: the charts are there as SVG.
    std::string dom;
    std::vector<std::string> args = common;
    args.push_back("--dump-dom");
    args.push_back("file://" + page);
    ASSERT_TRUE(RunChromium(args, &dom));
    const auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = dom.find(what); at != std::string::npos; at = dom.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<svg class=\"chart\""), 1u) << dom.substr(0, 2000);
    EXPECT_GE(count("<rect class=\"pass\""), 3u + 2u + 2u);  // three hours, two parts, two stations
    EXPECT_EQ(count("<rect class=\"fail\""), 1u + 2u);      // the one hour with failures, two causes

    const std::string shot = std::string(KELPIE_SCREENSHOT_DIR) + "/yield_report.png";
    std::filesystem::remove(shot);
    args = common;
    args.push_back("--screenshot=" + shot);
    args.push_back("file://" + page);
    ASSERT_TRUE(RunChromium(args, nullptr));
    ASSERT_TRUE(std::filesystem::exists(shot));
    EXPECT_GT(std::filesystem::file_size(shot), 20000u) << "a page with charts, not a blank one";

    // Printed: A4 pages (595.3 x 841.9 points, as the browser rounds them), not many.
    const std::string pdf = dir.File("report.pdf");
    args = common;
    args.push_back("--no-pdf-header-footer");
    args.push_back("--print-to-pdf=" + pdf);
    args.push_back("file://" + page);
    ASSERT_TRUE(RunChromium(args, nullptr));
    const std::string printed = testsupport::ReadFile(pdf);
    const size_t box = printed.find("/MediaBox [0 0 ");
    ASSERT_NE(box, std::string::npos);
    double width = 0, height = 0;
    std::istringstream(printed.substr(box + 15, 40)) >> width >> height;
    EXPECT_NEAR(width, 595.3, 2.0);
    EXPECT_NEAR(height, 841.9, 2.0);
    const size_t pages = printed.find("/Type /Pages\n/Count ");
    ASSERT_NE(pages, std::string::npos);
    EXPECT_LE(std::stoi(printed.substr(pages + 20, 4)), 3);
}

}  // namespace
