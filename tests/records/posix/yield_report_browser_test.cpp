// The yield report in a real browser: its charts are there, a screenshot is
// kept, and it prints on few A4 pages.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "record_samples.h"
#include "records/yield_report.h"
#include "support/temp_dir.h"

namespace {

using namespace records;
using recordtest::kHour;
using recordtest::kMorning;
using recordtest::Shift;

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
