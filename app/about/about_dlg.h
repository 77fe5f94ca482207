// CAboutDlg: the product and its version, the check for a newer one on the
// maker's download server, the way to its download page, and whether the
// check runs at every start. Also the check that runs during start-up.
#pragma once

#include <cstdint>
#include <string>

#include "host/settings/settings_file.h"
#include "platform/ui/dialog.h"

namespace kelpie {

// What the about box and the start-up check need from the main window.
class AboutOwner {
public:
    virtual ~AboutOwner() = default;
    virtual int32_t InterfaceLanguage() const = 0;
    virtual const SettingsFile& Settings() const = 0;
    virtual void SetUpdateTips(int32_t value) = 0;
    // The download page the last check read; "Fail" when the file had none.
    virtual std::u16string& DownloadUrl() = 0;
};

enum AboutDialogId : int {
    IDD_ABOUTBOX = 100,
    IDC_ABOUT_ICON = 1040,  // the icon has no id of its own; any free one will do
    IDC_ABOUT_VERSION = 1041,
    IDC_ABOUT_STATUS = 1042,
    IDC_ABOUT_CHECK = 1043,
    IDC_ABOUT_DOWNLOAD = 1044,
    IDC_ABOUT_SHOW_TIPS = 1054,
};

ui::DialogTemplate AboutDialogTemplate();

class CAboutDlg : public ui::Dialog {
public:
    CAboutDlg(AboutOwner& owner, ui::Dialog* parent);

    bool OnInitDialog() override;
    void OnBnClickedCheck();
    void OnBnClickedDownload();
    void OnBnClickedShowTips();

private:
    AboutOwner& owner_;
};

// At start-up, when UpdateTips is 1: asks whether to open the download page
// when the server publishes another version; says nothing otherwise.
void StartupVersionCheck(AboutOwner& owner, ui::Dialog* window);

}  // namespace kelpie
