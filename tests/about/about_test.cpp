// The about box and the version check on the offscreen platform, against a
// version file served over HTTPS from 127.0.0.1 with a certificate the test
// makes and names in Setting.ini; the download page goes to a stand-in for
// xdg-open.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "app/about/about_dlg.h"
#include "app/about/version_server.h"
#include "app/window/kelpie_ap_dlg.h"
#include "app/window/main_dialog_ids.h"
#include "fake_browser.h"
#include "local_http_server.h"
#include "test_certificates.h"
#include "platform/ui/prompts.h"
#include "platform/ui/test_driver.h"
#include "platform/utf.h"
#include "support/temp_dir.h"

namespace abouttest {
namespace {

namespace uit = ui::test;
using namespace kelpie;

// The version the about box shows after "v" and the one a served Version value is compared with.
// The cases below expect any other string, older or only spelled longer such as "1.3.0.1.0", to
// count as a new version.
const std::string kProgramVersion = "1.3.0.1";
// Every check requests this path on the version server, so the checked address is the server from
// Setting.ini followed by this path.
const std::string kVersionPath = "/files/Download/Tools/tools_version.ini";

std::string VersionFile(const std::string& version, const std::string& url) {
    std::string text = "[Kelpie]\r\n";
    if (!version.empty()) text += "Version=" + version + "\r\n";
    if (!url.empty()) text += "URL=" + url + "\r\n";
    return text;
}

class AboutBox : public ::testing::Test {
protected:
    // The responder records each message box and answers Yes or No by answerYes_. It passes each
    // modal dialog to driveDialog_ while that dialog is open; any other prompt gets a default
    // answer.
    void SetUp() override {
        WithoutProxies();
        // Setting.ini names the authority by the relative name kAuthorityName, so the file must
        // lie in dir_, the settings file's folder.
        ASSERT_EQ(certificates_.authority, dir_.File(kAuthorityName));
        ASSERT_TRUE(server_.Ok());
        ui::SetPromptResponder([this](const ui::Prompt& p) {
            if (p.kind == ui::Prompt::Kind::MessageBox) {
                boxes_.push_back(p);
                return ui::PromptAnswer{answerYes_ ? ui::IDYES : ui::IDNO, std::nullopt};
            }
            if (p.kind == ui::Prompt::Kind::Dialog && driveDialog_) driveDialog_(*p.dialog);
            return ui::PromptAnswer{};
        });
    }
    // The about box goes first because it was built with a reference to window_. The responder is
    // cleared so that no later prompt calls a lambda holding this fixture's pointer.
    void TearDown() override {
        about_.reset();
        ui::SetPromptResponder({});
        if (window_ && window_->IsCreated()) window_->Destroy();
    }

    // Writes Setting.ini with VersionServer (this fixture's server unless server is given) and
    // VersionServerCA, then appends extra, so a test can add UpdateTips or Language. ProcessEvents
    // lets whatever the window's creation queued run before the test looks at it.
    CKelpie_APDlg& OpenWindow(const std::string& extra = {}, const std::string& server = {}) {
        settingsPath_ = dir_.File("Setting.ini");
        testsupport::WriteFile(settingsPath_,
                               "[Setting]\nVersionServer=" + (server.empty() ? server_.Base() : server) +
                                   "\nVersionServerCA=" + kAuthorityName + "\n" + extra);
        window_ = std::make_unique<CKelpie_APDlg>(settingsPath_);
        EXPECT_TRUE(window_->Create());
        uit::ProcessEvents();
        return *window_;
    }
    // Replacing about_ destroys any earlier box, so each call starts from a fresh dialog whose
    // parent is window_.
    CAboutDlg& OpenAbout() {
        about_ = std::make_unique<CAboutDlg>(*window_, window_.get());
        EXPECT_TRUE(about_->Create());
        return *about_;
    }
    std::u16string Status() const { return about_->GetDlgItemText(IDC_ABOUT_STATUS); }
    // tools_version.ini beside the settings file is the local copy a check downloads; every test
    // expects it to be gone once the check ends.
    bool LocalCopyExists() const { return std::filesystem::exists(dir_.File("tools_version.ini")); }
    std::string Settings() const { return testsupport::ReadFile(settingsPath_); }

    // The authority's file beside the settings file, named as a relative path.
    static constexpr char kAuthorityName[] = "authority.pem";
    // Members are initialised in declaration order, and each of the next two uses the one before:
    // the certificates go into dir_, and the server uses the certificates.
    testsupport::TempDir dir_;
    const TestCertificates certificates_ = MakeTestCertificates(dir_.Path());
    LocalHttpServer server_{certificates_};
    FakeBrowser browser_;
    std::string settingsPath_;
    std::unique_ptr<CKelpie_APDlg> window_;
    std::unique_ptr<CAboutDlg> about_;
    std::vector<ui::Prompt> boxes_;
    // No is the answer unless a test sets this.
    bool answerYes_ = false;
    std::function<void(ui::Dialog&)> driveDialog_;
};

// UpdateTips=1 starts the tips box checked. Download stays disabled until a check finds a
// different version, and opening the box shows no message box.
TEST_F(AboutBox, OpensWithItsTexts) {
    OpenWindow("UpdateTips=1\n");
    server_.Answer(404, "");  // the start-up check finds nothing and says nothing
    CAboutDlg& a = OpenAbout();
    EXPECT_EQ(a.GetWindowText(), u"Update Kelpie");
    EXPECT_EQ(a.GetDlgItemText(IDC_ABOUT_VERSION), platform::Utf8ToUtf16("Kelpie v" + kProgramVersion));
    EXPECT_EQ(a.GetDlgItemText(IDC_ABOUT_CHECK), u"Check");
    EXPECT_EQ(a.GetDlgItemText(IDC_ABOUT_DOWNLOAD), u"Download");
    EXPECT_EQ(a.GetDlgItemText(IDC_ABOUT_SHOW_TIPS), u"Show update message when start");
    EXPECT_EQ(Status(), u"");
    EXPECT_FALSE(a.IsControlEnabled(IDC_ABOUT_DOWNLOAD));
    EXPECT_EQ(a.IsDlgButtonChecked(IDC_ABOUT_SHOW_TIPS), ui::BST_CHECKED);
    EXPECT_EQ(window_->UpdateTips(), 1);
    EXPECT_TRUE(boxes_.empty());
}

// Language=1 changes the control and status texts, while the title stays as in English.
TEST_F(AboutBox, InChinese) {
    OpenWindow("Language=1\n");
    CAboutDlg& a = OpenAbout();
    EXPECT_EQ(a.GetWindowText(), u"Update Kelpie");
    EXPECT_EQ(a.GetDlgItemText(IDC_ABOUT_CHECK), u"检测");
    EXPECT_EQ(a.GetDlgItemText(IDC_ABOUT_DOWNLOAD), u"下载");
    EXPECT_EQ(a.GetDlgItemText(IDC_ABOUT_SHOW_TIPS), u"开启时提示更新");
    server_.Answer(200, VersionFile("2.0.0.0", "http://127.0.0.1/dl"));
    uit::Click(a, IDC_ABOUT_CHECK);
    EXPECT_EQ(Status(), u"有新版本(v2.0.0.0)\n 请点击下载进行更新");
    EXPECT_TRUE(uit::CaptureToPng(a, std::string(KELPIE_SCREENSHOT_DIR) + "/about_box_chinese.png"));
}

// Each case opens a new about box on the same window, so the server's last path is this case's
// request. A 200 reply without a Version key, or one that is no INI file, gives the information
// error. A 404 is reported like no connection.
TEST_F(AboutBox, CheckReportsWhatTheServerSays) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::u16string shown;
        bool download;
    };
    const Case cases[] = {
        {"the same version", 200, VersionFile(kProgramVersion, "http://127.0.0.1/dl"), u"Already the latest version !",
         false},
        {"a newer one", 200, VersionFile("1.3.0.2", "http://127.0.0.1/dl"),
         u"Have new version(v1.3.0.2)\n Please click Download to update", true},
        {"an older one still differs", 200, VersionFile("1.2.9.9", "http://127.0.0.1/dl"),
         u"Have new version(v1.2.9.9)\n Please click Download to update", true},
        {"a different spelling differs", 200, VersionFile("1.3.0.1.0", ""),
         u"Have new version(v1.3.0.1.0)\n Please click Download to update", true},
        {"no Version key", 200, VersionFile("", "http://127.0.0.1/dl"), u"Server information error !", false},
        {"a page that is no version file", 200, "<html><body>Not here</body></html>", u"Server information error !",
         false},
        {"the file is not there", 404, "missing", u"Can't connect server !", false},
    };
    OpenWindow();
    for (const Case& c : cases) {
        server_.Answer(c.status, c.body);
        CAboutDlg& a = OpenAbout();
        uit::Click(a, IDC_ABOUT_CHECK);
        EXPECT_EQ(Status(), c.shown) << c.what;
        EXPECT_EQ(a.IsControlEnabled(IDC_ABOUT_DOWNLOAD), c.download) << c.what;
        EXPECT_FALSE(LocalCopyExists()) << c.what << ": the local copy is deleted";
        EXPECT_EQ(server_.Paths().back(), kVersionPath) << c.what;
        if (c.download) {
            EXPECT_TRUE(uit::CaptureToPng(a, std::string(KELPIE_SCREENSHOT_DIR) + "/about_box_new_version.png"));
        }
        // Destroying the box ends this case; the next OpenAbout then builds a fresh one.
        about_->Destroy();
    }
    // Checking alone never launches the browser, even when Download was enabled.
    EXPECT_EQ(browser_.Opened(), "") << "checking opens nothing";
}

// The scoped server is destroyed at the block's end, so its port has no listener when the check
// runs.
TEST_F(AboutBox, NoServer) {
    uint16_t closedPort;
    {
        LocalHttpServer gone(certificates_);
        closedPort = gone.Port();
    }
    OpenWindow({}, "https://127.0.0.1:" + std::to_string(closedPort));
    CAboutDlg& a = OpenAbout();
    uit::Click(a, IDC_ABOUT_CHECK);
    EXPECT_EQ(Status(), u"Can't connect server !");
    EXPECT_FALSE(a.IsControlEnabled(IDC_ABOUT_DOWNLOAD));
    EXPECT_FALSE(LocalCopyExists());
}

TEST_F(AboutBox, DownloadOpensThePublishedPage) {
    OpenWindow();
    server_.Answer(200, VersionFile("9.0.0.0", "http://127.0.0.1/download?file=kelpie&v=9"));
    CAboutDlg& a = OpenAbout();
    uit::Click(a, IDC_ABOUT_CHECK);
    ASSERT_TRUE(a.IsControlEnabled(IDC_ABOUT_DOWNLOAD));
    uit::Click(a, IDC_ABOUT_DOWNLOAD);
    // The URL is opened exactly as the file gave it, query string included; the recorder adds a
    // trailing newline.
    EXPECT_EQ(browser_.WaitForOpened(), "http://127.0.0.1/download?file=kelpie&v=9\n");
}

// The versions differ, so Download is enabled in each case. Clicking it with a URL that is empty,
// not http, or holds a blank shows the information error instead of opening anything.
TEST_F(AboutBox, DownloadWithoutAWebAddressOpensNothing) {
    struct Case {
        const char* what;
        std::string url;
    };
    const Case cases[] = {
        {"no URL key", ""},
        {"a local program", "/usr/bin/xterm"},
        {"a local file", "file:///etc/passwd"},
        {"another scheme", "javascript:alert(1)"},
        {"a web address with a blank", "http://127.0.0.1/a b"},
    };
    OpenWindow();
    for (const Case& c : cases) {
        server_.Answer(200, VersionFile("9.0.0.0", c.url));
        CAboutDlg& a = OpenAbout();
        uit::Click(a, IDC_ABOUT_CHECK);
        ASSERT_TRUE(a.IsControlEnabled(IDC_ABOUT_DOWNLOAD)) << c.what << ": the versions differ";
        uit::Click(a, IDC_ABOUT_DOWNLOAD);
        EXPECT_EQ(Status(), u"Server information error !") << c.what;
        about_->Destroy();
    }
    EXPECT_EQ(browser_.Opened(), "");
}

// Setting.ini has no UpdateTips key here, so the box starts unchecked. Each click rewrites only
// that key, to 1 or 0, and the window's value with it.
TEST_F(AboutBox, TheShowTipsBoxWritesTheSetting) {
    OpenWindow();
    CAboutDlg& a = OpenAbout();
    EXPECT_EQ(a.IsDlgButtonChecked(IDC_ABOUT_SHOW_TIPS), ui::BST_UNCHECKED);
    uit::Click(a, IDC_ABOUT_SHOW_TIPS);
    EXPECT_NE(Settings().find("UpdateTips=1"), std::string::npos) << Settings();
    EXPECT_EQ(window_->UpdateTips(), 1);
    uit::Click(a, IDC_ABOUT_SHOW_TIPS);
    EXPECT_NE(Settings().find("UpdateTips=0"), std::string::npos) << Settings();
    EXPECT_EQ(window_->UpdateTips(), 0);
    EXPECT_NE(Settings().find("VersionServer="), std::string::npos) << "other keys stay";
}

// The menu item opens the about box as a modal dialog. Its texts can only be read inside
// driveDialog_, which the responder runs while the dialog is open.
TEST_F(AboutBox, FromTheWindowMenu) {
    OpenWindow();
    server_.Answer(200, VersionFile(kProgramVersion, "http://127.0.0.1/dl"));
    std::u16string status, title;
    driveDialog_ = [&](ui::Dialog& d) {
        title = d.GetWindowText();
        uit::Click(d, IDC_ABOUT_CHECK);
        status = d.GetDlgItemText(IDC_ABOUT_STATUS);
        uit::CaptureToPng(d, std::string(KELPIE_SCREENSHOT_DIR) + "/about_box.png");
    };
    uit::ChooseMenuItem(*window_, IDM_ABOUTBOX);
    EXPECT_EQ(title, u"Update Kelpie");
    EXPECT_EQ(status, u"Already the latest version !");
}

// Each case has its own server and recorder, so requests and opened pages count this window's
// start-up alone. The question comes only with UpdateTips exactly 1, a different version and both
// keys present. Yes opens the URL, and No keeps it in DownloadUrl.
TEST_F(AboutBox, TheCheckAtStartUp) {
    struct Case {
        const char* what;
        std::string tips;
        std::string body;
        bool yes;
        bool asked;
        std::string opened;
        // Only the UpdateTips cases other than 1 set this false: then no request is made at all.
        bool requested = true;
    };
    const std::string newer = VersionFile("7.0.0.0", "http://127.0.0.1/get");
    const Case cases[] = {
        {"a newer version, Yes", "1", newer, true, true, "http://127.0.0.1/get\n"},
        {"a newer version, No", "1", newer, false, true, ""},
        {"the same version", "1", VersionFile(kProgramVersion, "http://127.0.0.1/get"), true, false, ""},
        {"no URL key: no question", "1", VersionFile("7.0.0.0", ""), true, false, ""},
        {"no Version key", "1", VersionFile("", "http://127.0.0.1/get"), true, false, ""},
        {"UpdateTips 2 is not 1", "2", newer, true, false, "", false},
        {"UpdateTips 0", "0", newer, true, false, "", false},
    };
    for (const Case& c : cases) {
        LocalHttpServer server(certificates_);
        server.Answer(200, c.body);
        FakeBrowser browser;
        boxes_.clear();
        answerYes_ = c.yes;
        OpenWindow("UpdateTips=" + c.tips + "\n", server.Base());
        EXPECT_EQ(boxes_.size(), c.asked ? 1u : 0u) << c.what;
        if (c.asked && !boxes_.empty()) {
            EXPECT_EQ(boxes_[0].text, u"Have new version(v7.0.0.0)\n Please click Download to update") << c.what;
            EXPECT_EQ(boxes_[0].style, ui::MB_YESNO) << c.what;
        }
        // WaitForOpened is used only when a page is expected, since it may be opened after
        // OpenWindow returns; otherwise Opened is read at once.
        EXPECT_EQ(c.opened.empty() ? browser.Opened() : browser.WaitForOpened(), c.opened) << c.what;
        EXPECT_EQ(server.Paths().size(), c.requested ? 1u : 0u) << c.what;
        EXPECT_FALSE(LocalCopyExists()) << c.what;
        if (c.asked && !c.yes) {
            EXPECT_EQ(window_->DownloadUrl(), u"http://127.0.0.1/get") << c.what << ": kept";
        }
        // Destroying the window here lets the next case's OpenWindow build a new one on new
        // settings.
        window_->Destroy();
    }
}

// An unreachable server at start-up shows no box and still leaves the window created.
TEST_F(AboutBox, NoServerAtStartUpSaysNothing) {
    uint16_t closedPort;
    {
        LocalHttpServer gone(certificates_);
        closedPort = gone.Port();
    }
    OpenWindow("UpdateTips=1\n", "https://127.0.0.1:" + std::to_string(closedPort));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(window_->IsCreated());
}

// With no settings file the built-in server is an https address. Only an http or https value
// without blanks replaces it, with a trailing slash dropped; anything else, empty included, falls
// back to the built-in one.
TEST(VersionServer, BuiltInUnlessTheSettingsFileSaysOtherwise) {
    testsupport::TempDir dir;
    const std::string settings = dir.File("Setting.ini");
    const std::string builtIn = VersionServer(settings);
    EXPECT_EQ(builtIn.rfind("https://", 0), 0u) << builtIn;
    EXPECT_EQ(VersionFileAddress(settings), builtIn + kVersionPath);
    EXPECT_EQ(VersionFileCopyPath(settings), dir.File("tools_version.ini"));
    struct Case {
        std::string value;
        std::string server;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://mirror.example/", "https://mirror.example"},
        {"ftp://mirror.example", builtIn},
        {"mirror.example", builtIn},
        {"http://a b", builtIn},
        {"", builtIn},
    };
    for (const Case& c : cases) {
        testsupport::WriteFile(settings, "[Setting]\nVersionServer=" + c.value + "\n");
        EXPECT_EQ(VersionServer(settings), c.server) << c.value;
    }
}

// An empty result means the system's certificate store. A relative name is taken from the settings
// file's folder, and an absolute path is kept as given.
TEST(VersionServer, TrustedCertificatesFromTheSettingsFolder) {
    testsupport::TempDir dir;
    const std::string settings = dir.File("Setting.ini");
    EXPECT_EQ(VersionServerCertificates(settings), "") << "the system's store";
    const std::pair<std::string, std::string> cases[] = {
        {"mirror.pem", dir.File("mirror.pem")},
        {"certs/mirror.pem", dir.File("certs/mirror.pem")},
        {"/etc/ssl/certs/ca-certificates.crt", "/etc/ssl/certs/ca-certificates.crt"},
        {"", ""},
    };
    for (const auto& [value, file] : cases) {
        testsupport::WriteFile(settings, "[Setting]\nVersionServerCA=" + value + "\n");
        EXPECT_EQ(VersionServerCertificates(settings), file) << value;
    }
}

}  // namespace
}  // namespace abouttest
