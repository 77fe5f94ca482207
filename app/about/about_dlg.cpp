/*
 * Implements the about box and the start-up version check, which share one fetch path: the
 * settings file's path gives the server address, a local copy path and a certificate file for
 * FetchPublishedVersion. The owner's DownloadUrl is the shared state. OnBnClickedCheck and
 * StartupVersionCheck write it, and OnBnClickedDownload reads it, so Download always acts on the
 * URL from the last check. OnInitDialog must run first, because it clears that URL and disables
 * Download.
 */
#include "app/about/about_dlg.h"

#include "app/about/version_check.h"
#include "app/about/version_server.h"
#include "host/texts/ui_text.h"
#include "platform/ui/prompts.h"

namespace kelpie {

extern const uint8_t kAboutIconPng[];
extern const uint32_t kAboutIconPngSize;

namespace {

std::u16string Entry(int32_t entry, int32_t language) { return std::u16string(UiTextOf(entry, language)); }

// All three inputs come from the same settings path, so a different settings file changes the
// server, the copy location and the certificates together.
PublishedVersion FetchFromVersionServer(const std::string& settings) {
    return FetchPublishedVersion(VersionFileAddress(settings), VersionFileCopyPath(settings),
                                 VersionServerCertificates(settings));
}

}  // namespace

CAboutDlg::CAboutDlg(AboutOwner& owner, ui::Dialog* parent)
    : Dialog(AboutDialogTemplate(), parent), owner_(owner) {
    Bind(IDC_ABOUT_CHECK, ui::BN_CLICKED, &CAboutDlg::OnBnClickedCheck);
    Bind(IDC_ABOUT_DOWNLOAD, ui::BN_CLICKED, &CAboutDlg::OnBnClickedDownload);
    Bind(IDC_ABOUT_SHOW_TIPS, ui::BN_CLICKED, &CAboutDlg::OnBnClickedShowTips);
}

bool CAboutDlg::OnInitDialog() {
    const int32_t lang = owner_.InterfaceLanguage();
    PictureSetImage(IDC_ABOUT_ICON, {kAboutIconPng, kAboutIconPng + kAboutIconPngSize});
    SetWindowText(u"Update " + Entry(text::Product, lang));
    SetDlgItemText(IDC_ABOUT_VERSION, Entry(text::Product, lang) + u" v" + ProgramVersionText());
    SetDlgItemText(IDC_ABOUT_CHECK, Entry(2, lang));
    SetDlgItemText(IDC_ABOUT_DOWNLOAD, Entry(3, lang));
    SetDlgItemText(IDC_ABOUT_SHOW_TIPS, Entry(54, lang));
    // Download stays disabled until a check finds a version text different from the program's own.
    EnableControl(IDC_ABOUT_DOWNLOAD, false);
    const int32_t tips = owner_.Settings().UpdateTips();
    // The settings file's value is copied into the owner so both agree; only the value 1 shows as
    // checked, and any other value shows unchecked.
    owner_.SetUpdateTips(tips);
    CheckDlgButton(IDC_ABOUT_SHOW_TIPS, tips == 1 ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    // Emptied so that no URL from an earlier check survives; an empty URL fails IsWebAddress.
    owner_.DownloadUrl().clear();
    return true;
}

void CAboutDlg::OnBnClickedCheck() {
    const int32_t lang = owner_.InterfaceLanguage();
    const std::string& settings = owner_.Settings().Path();
    const PublishedVersion published = FetchFromVersionServer(settings);
    if (!published.downloaded) {
        SetDlgItemText(IDC_ABOUT_STATUS, StatusText(4, lang));
        return;
    }
    // The URL is stored even when it reads "Fail", so a later Download reports status entry 5
    // instead of opening it.
    owner_.DownloadUrl() = published.url;
    if (published.version == kMissing) {
        SetDlgItemText(IDC_ABOUT_STATUS, StatusText(5, lang));
    } else if (published.version != ProgramVersionText()) {
        SetDlgItemText(IDC_ABOUT_STATUS, NewVersionMessage(published.version, lang));
        EnableControl(IDC_ABOUT_DOWNLOAD, true);
    } else {
        SetDlgItemText(IDC_ABOUT_STATUS, StatusText(6, lang));
    }
}

void CAboutDlg::OnBnClickedDownload() {
    const std::u16string& url = owner_.DownloadUrl();
    // A page that is no web address is as good as none.
    if (url == kMissing || !IsWebAddress(url)) {
        SetDlgItemText(IDC_ABOUT_STATUS, StatusText(5, owner_.InterfaceLanguage()));
        return;
    }
    OpenDownloadPage(url);
}

void CAboutDlg::OnBnClickedShowTips() {
    // The choice is written both to the owner and to the settings file.
    const int32_t tips = IsDlgButtonChecked(IDC_ABOUT_SHOW_TIPS) == ui::BST_CHECKED ? 1 : 0;
    owner_.SetUpdateTips(tips);
    owner_.Settings().SetUpdateTips(tips);
}

// Every failure is silent here. UpdateTips is not read here, so the caller decides whether the
// check runs. A missing Version or URL key, or an equal version, ends it before any prompt
// appears.
void StartupVersionCheck(AboutOwner& owner, ui::Dialog* window) {
    const std::string& settings = owner.Settings().Path();
    const PublishedVersion published = FetchFromVersionServer(settings);
    if (!published.downloaded) return;
    owner.DownloadUrl() = published.url;
    if (published.version == kMissing || published.url == kMissing) return;
    if (published.version == ProgramVersionText()) return;
    const int answer =
        ui::MessageBox(NewVersionMessage(published.version, owner.InterfaceLanguage()), ui::MB_YESNO, {}, window);
    // Only a Yes answer opens the page, and OpenDownloadPage still refuses anything that is not a
    // web address.
    if (answer == ui::IDYES) OpenDownloadPage(owner.DownloadUrl());
}

}  // namespace kelpie
