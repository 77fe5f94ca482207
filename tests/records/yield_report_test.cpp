// The yield report: what it counts, that it names nothing unescaped, and that
// a real browser renders it with its charts (a screenshot is kept).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "record_samples.h"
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
        if (k == 3 || k == 7) r.resultCode = 118, r.resultName = "ResultVerifyFailed";
        if (k == 4 || k == 8 || k == 12) r.resultCode = 110, r.resultName = "ResultEraseFailed";
        shift.push_back(r);
    }
    shift.push_back(recordtest::BareRecord("dump-1", kMorning + kHour));
    return shift;
}

TEST(YieldReport, CountsAndEscapes) {
    const std::string html = YieldReportHtml(Shift(), {"/data/production.db", "--part RZ-310", kMorning + 4 * kHour});
    EXPECT_NE(html.find("<td>40</td><td>35</td><td>5</td><td>87.5 %</td><td>1</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td>RZ-310</td><td>30</td><td>27</td><td>3</td><td>90.0 %</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>RZ-510</td><td>10</td><td>8</td><td>2</td><td>80.0 %</td>"), std::string::npos);
    EXPECT_NE(html.find("line &lt;2&gt;"), std::string::npos);
    EXPECT_EQ(html.find("line <2>"), std::string::npos);
    EXPECT_NE(html.find("Boards per hour"), std::string::npos);
    EXPECT_NE(html.find(">ResultEraseFailed</text>"), std::string::npos);
    // The slowest pass comes first: k = 39, 3.39 s.
    const size_t slowest = html.find("Slowest passes");
    ASSERT_NE(slowest, std::string::npos);
    EXPECT_LT(html.find("3.39", slowest), html.find("3.38", slowest));
    // Nothing is fetched: no scripts, no links out.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("http"), std::string::npos);
    EXPECT_EQ(html.find("src="), std::string::npos);

    const std::string empty = YieldReportHtml({}, {"x.db", "", kMorning});
    EXPECT_NE(empty.find("No update passes."), std::string::npos);
    EXPECT_NE(empty.find("No failures."), std::string::npos);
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
    testsupport::WriteFile(page, YieldReportHtml(Shift(), {"/data/production.db", "", kMorning + 4 * kHour}));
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
    EXPECT_EQ(count("<svg class=\"chart\""), 2u) << dom.substr(0, 2000);
    EXPECT_GE(count("<rect class=\"pass\""), 3u + 2u + 2u);  // three hours, two parts, two stations
    EXPECT_EQ(count("<rect class=\"fail\""), 1u + 2u);      // the one hour with failures, two results

    const std::string shot = std::string(KELPIE_SCREENSHOT_DIR) + "/yield_report.png";
    std::filesystem::remove(shot);
    args = common;
    args.push_back("--screenshot=" + shot);
    args.push_back("file://" + page);
    ASSERT_TRUE(RunChromium(args, nullptr));
    ASSERT_TRUE(std::filesystem::exists(shot));
    EXPECT_GT(std::filesystem::file_size(shot), 20000u) << "a page with charts, not a blank one";
}

}  // namespace
