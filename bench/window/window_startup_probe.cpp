// The window program's start up to its first painted window, then its end:
// what a user waits for between starting Kelpie_AP and seeing it. The same
// steps as Kelpie_AP's own start (Setting.ini found and entered, the main
// window made and shown), timed from outside by bench/window/window_bench.sh.
#include "app/window/kelpie_ap_dlg.h"
#include "host/settings/settings_file.h"
#include "platform/ui/application.h"
#include "platform/ui/test_driver.h"

int main(int argc, char** argv) {
    ui::Application application(argc, argv);
    const std::string settings = kelpie::LocateSettingsFile(kelpie::ProgramDir());
    kelpie::EnterSettingsFolder(settings);
    kelpie::CKelpie_APDlg window(settings);
    if (!window.Create()) return 1;
    ui::test::ShowAndActivate(window);
    ui::test::ProcessEvents();  // the first paint
    window.Destroy();
    return 0;
}
