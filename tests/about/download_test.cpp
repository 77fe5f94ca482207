// The platform's download and shell-open services, against HTTP and HTTPS
// servers on 127.0.0.1 and a stand-in for xdg-open.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "fake_browser.h"
#include "local_http_server.h"
#include "platform/download.h"
#include "platform/shell_open.h"
#include "test_certificates.h"

namespace abouttest {
namespace {

using platform::DownloadResult;

// Each test gets a fresh plain HTTP server on a loopback port and a fresh temporary folder.
class Download : public ::testing::Test {
protected:
    void SetUp() override {
        // Proxy variables are cleared so downloads go straight to the local server. The assertion
        // ends the test if the server could not bind.
        WithoutProxies();
        ASSERT_TRUE(server_.Ok());
    }
    std::string Url(const std::string& path = "/files/x.ini") const { return server_.Base() + path; }
    // symlink_status rather than status, so a link counts as present even when its target is
    // missing.
    bool Exists(const std::string& path) const { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

    LocalHttpServer server_;
    testsupport::TempDir dir_;
    // Initialized from dir_, which works because dir_ is declared first and members are
    // initialized in declaration order.
    const std::string file_ = dir_.File("copy.ini");
};

TEST_F(Download, TheFileArrivesWhole) {
    const std::string body = "[Kelpie]\r\nVersion=1.3.0.1\r\nURL=http://127.0.0.1/x\r\n";
    server_.Answer(200, body);
    EXPECT_EQ(platform::DownloadToFile(Url(), file_), DownloadResult::Done);
    EXPECT_EQ(testsupport::ReadFile(file_), body);
    // Exactly one request was made.
    EXPECT_EQ(server_.Paths(), std::vector<std::string>{"/files/x.ini"});

    // A second download replaces the first.
    server_.Answer(200, "short");
    EXPECT_EQ(platform::DownloadToFile(Url(), file_), DownloadResult::Done);
    EXPECT_EQ(testsupport::ReadFile(file_), "short");
}

TEST_F(Download, RedirectsAreFollowedABoundedNumberOfTimes) {
    server_.AnswerPath("/files/x.ini", 302, "", "Location: /moved.ini\r\n");
    server_.AnswerPath("/moved.ini", 200, "moved");
    EXPECT_EQ(platform::DownloadToFile(Url(), file_), DownloadResult::Done);
    EXPECT_EQ(testsupport::ReadFile(file_), "moved");
    EXPECT_EQ(server_.Paths(), (std::vector<std::string>{"/files/x.ini", "/moved.ini"}));

    // A redirect to itself loops: bounded, then failed.
    server_.AnswerPath("/loop", 302, "", "Location: /loop\r\n");
    EXPECT_NE(platform::DownloadToFile(Url("/loop"), file_), DownloadResult::Done);
    EXPECT_FALSE(Exists(file_));
    // Every looped request is logged by the server, so the number of logged paths bounds how many
    // requests the download made.
    EXPECT_LE(server_.Paths().size(), 2u + 6u) << "at most five redirects";
}

TEST_F(Download, FailuresLeaveNoFile) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        platform::DownloadOptions limits;
        DownloadResult result;
    };
    platform::DownloadOptions small;
    // A 100-byte body against a 10-byte limit must give TooLarge.
    small.maxBytes = 10;
    const Case cases[] = {
        {"not found", 404, "no such page", {}, DownloadResult::HttpError},
        {"server error", 500, "", {}, DownloadResult::HttpError},
        {"larger than allowed", 200, std::string(100, 'x'), small, DownloadResult::TooLarge},
    };
    for (const Case& c : cases) {
        // Writing "old" first shows that a failed download also removes a file already at the
        // destination, not just that it creates none.
        testsupport::WriteFile(file_, "old");
        server_.Answer(c.status, c.body);
        EXPECT_EQ(platform::DownloadToFile(Url(), file_, c.limits), c.result) << c.what;
        EXPECT_FALSE(Exists(file_)) << c.what;
    }
}

TEST_F(Download, NoServerAndASilentOne) {
    // A port nobody listens on: bind one, then let it go.
    uint16_t closedPort;
    {
        LocalHttpServer gone;
        // The scoped server's destructor closes its socket, so the port it was given is left with
        // nothing listening.
        closedPort = gone.Port();
    }
    EXPECT_EQ(platform::DownloadToFile("http://127.0.0.1:" + std::to_string(closedPort) + "/x", file_),
              DownloadResult::ConnectFailed);
    EXPECT_FALSE(Exists(file_));

    // A server that accepts and never answers is given up on after the total time.
    server_.SetSilent(true);
    platform::DownloadOptions quick;
    quick.totalTimeoutMs = 300;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::DownloadToFile(Url(), file_, quick), DownloadResult::TimedOut);
    // 30 seconds is only a loose ceiling showing that the wait ended; the limit asked for is 300
    // ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "bounded, not hanging";
    EXPECT_FALSE(Exists(file_));
}

TEST_F(Download, OnlyWebAddresses) {
    // Covers other schemes, a bare path, an address without a scheme, and the empty string.
    for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/hostname", "/etc/hostname", "127.0.0.1/x", ""}) {
        EXPECT_EQ(platform::DownloadToFile(url, file_), DownloadResult::BadAddress) << url;
        EXPECT_FALSE(Exists(file_)) << url;
    }
    // Rejected addresses never reach the network.
    EXPECT_TRUE(server_.Paths().empty());
}

TEST_F(Download, NeverThroughASymbolicLink) {
    const std::string victim = dir_.File("victim");
    testsupport::WriteFile(victim, "keep");
    // file_ becomes a symbolic link to victim. The download must refuse it and leave "keep" in
    // victim.
    ASSERT_EQ(symlink(victim.c_str(), file_.c_str()), 0);
    server_.Answer(200, "overwritten");
    EXPECT_EQ(platform::DownloadToFile(Url(), file_), DownloadResult::WriteFailed);
    EXPECT_EQ(testsupport::ReadFile(victim), "keep");
}

// HTTPS: the server's certificate is checked, against the system's store or
// the certificates the caller names, and its name must be the one asked for.
TEST(HttpsDownload, OnlyATrustedServerOfTheRightNameIsRead) {
    WithoutProxies();
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir.File("other"));
    std::filesystem::create_directory(dir.File("misnamed"));
    // Three independent sets, each in its own folder, because the generator writes fixed file
    // names. The third names its server elsewhere.invalid, so its chain is sound but the name does
    // not match 127.0.0.1.
    const TestCertificates ours = MakeTestCertificates(dir.Path());
    const TestCertificates strangers = MakeTestCertificates(dir.File("other"));
    const TestCertificates misnamed = MakeTestCertificates(dir.File("misnamed"), "elsewhere.invalid");
    // An empty authority path means generation failed.
    ASSERT_FALSE(ours.authority.empty() || strangers.authority.empty() || misnamed.authority.empty());
    const std::string file = dir.File("copy.ini");
    const std::string body = "[Kelpie]\r\nVersion=9.9.9.9\r\n";

    struct Case {
        const char* what;
        // A reference member, so the cases must not outlive the certificate sets above.
        const TestCertificates& server;
        std::string trusted;
        DownloadResult result;
    } cases[] = {
        {"our authority named", ours, ours.authority, DownloadResult::Done},
        {"the system's store only", ours, "", DownloadResult::ConnectFailed},
        {"another authority", ours, strangers.authority, DownloadResult::ConnectFailed},
        {"a certificate for another name", misnamed, misnamed.authority, DownloadResult::ConnectFailed},
        {"a trust file that is not there", ours, dir.File("missing.pem"), DownloadResult::ConnectFailed},
    };
    for (const Case& c : cases) {
        LocalHttpServer server(c.server);
        ASSERT_TRUE(server.Ok()) << c.what;
        server.Answer(200, body);
        platform::DownloadOptions options;
        options.trustedCertificates = c.trusted;
        EXPECT_EQ(platform::DownloadToFile(server.Base() + "/files/x.ini", file, options), c.result) << c.what;
        if (c.result == DownloadResult::Done) {
            EXPECT_EQ(testsupport::ReadFile(file), body);
            EXPECT_EQ(server.Paths(), std::vector<std::string>{"/files/x.ini"});
        } else {
            EXPECT_FALSE(std::filesystem::exists(file)) << c.what;
            // When the handshake fails, the server drops the connection before reading a request,
            // so nothing is logged.
            EXPECT_TRUE(server.Paths().empty()) << c.what << ": no request before the server is trusted";
        }
        // Removes the file so the next case starts without one.
        std::filesystem::remove(file);
    }
}

TEST(ShellOpen, TheAddressIsOneArgumentAndNoShellSeesIt) {
    FakeBrowser browser;
    // The address holds a space, a semicolon, command substitution, backquotes and quotes. The
    // fake writes one line per argument, so a single line equal to the address shows it arrived as
    // one argument, and the missing file shows no shell ran it.
    const std::string address = "http://127.0.0.1/a b;touch /tmp/kelpie-pwned $(id) `id` 'q\"";
    EXPECT_TRUE(platform::ShellOpen(address));
    // Waits because xdg-open may still be running after ShellOpen has returned.
    EXPECT_EQ(browser.WaitForOpened(), address + "\n");
    EXPECT_FALSE(std::filesystem::exists("/tmp/kelpie-pwned"));
}

TEST(ShellOpen, FalseWithoutXdgOpen) {
    testsupport::TempDir empty;
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    // PATH points at an empty folder so no xdg-open can be found. An EXPECT rather than an ASSERT
    // comes before the restore, so PATH is always put back.
    setenv("PATH", empty.Path().c_str(), 1);
    EXPECT_FALSE(platform::ShellOpen("http://127.0.0.1/"));
    setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace abouttest
