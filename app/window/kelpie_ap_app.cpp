#include "app/window/kelpie_ap_app.h"

#include "host/settings/settings_file.h"
#include "app/window/kelpie_ap_dlg.h"

namespace kelpie {

CKelpie_APApp::CKelpie_APApp(int& argc, char** argv) : application_(argc, argv) {}

int CKelpie_APApp::Run() {
    const std::string settings = LocateSettingsFile(ProgramDir());
    // The library reads the language of its questions from ".//Setting.ini".
    EnterSettingsFolder(settings);
    CKelpie_APDlg window(settings);
    window.DoModal();
    return 0;
}

}  // namespace kelpie
