// The about box on Windows, opened from the window's menu as a user would:
// its texts in both languages, and pictures of it. (The suite that checks
// versions against a local HTTPS server runs on Linux.)
#include <string>

#include "app/about/about_dlg.h"
#include "window_fixture.h"

namespace window_test {
namespace {

TEST_F(MainWindow, TheAboutBoxFromTheMenuInBothLanguages) {
    struct Case {
        const char* settings;
        std::u16string check, download, tips;
        const char* picture;
    };
    const Case cases[] = {
        {"[Setting]\nLanguage=0\n", u"Check", u"Download", u"Show update message when start", "about_box.png"},
        {"[Setting]\nLanguage=1\n", u"检测", u"下载", u"开启时提示更新", "about_box_chinese.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        CKelpie_APDlg& w = Open(c.settings);
        std::u16string title, check, download, tips;
        bool downloadEnabled = true;
        ui::SetPromptResponder([&](const ui::Prompt& p) {
            if (p.kind != ui::Prompt::Kind::Dialog) return ui::PromptAnswer{};
            ui::Dialog& d = *p.dialog;
            title = d.GetWindowText();
            check = d.GetDlgItemText(IDC_ABOUT_CHECK);
            download = d.GetDlgItemText(IDC_ABOUT_DOWNLOAD);
            tips = d.GetDlgItemText(IDC_ABOUT_SHOW_TIPS);
            downloadEnabled = d.IsControlEnabled(IDC_ABOUT_DOWNLOAD);
            uit::ShowAndActivate(d);
            EXPECT_TRUE(uit::CaptureToPng(d, Screenshot(c.picture)));
            return ui::PromptAnswer{};
        });
        uit::ChooseMenuItem(w, IDM_ABOUTBOX);
        EXPECT_EQ(title, u"Update Kelpie");
        EXPECT_EQ(check, c.check);
        EXPECT_EQ(download, c.download);
        EXPECT_EQ(tips, c.tips);
        EXPECT_FALSE(downloadEnabled) << "nothing to download before a check";
        ui::SetPromptResponder({});
        w.Destroy();
    }
}

}  // namespace
}  // namespace window_test
