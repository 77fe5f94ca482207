/*
 * Builds the layout of the about box: a modal frame holding the icon, the version line, the status
 * area, the update-tips checkbox and the Check and Download buttons.
 */
#include "app/about/about_dlg.h"

namespace kelpie {

ui::DialogTemplate AboutDialogTemplate() {
    using K = ui::ControlKind;
    ui::DialogTemplate t;
    t.id = IDD_ABOUTBOX;
    // The title and every text stay empty here because CAboutDlg::OnInitDialog and the Check
    // handler fill them in the interface language.
    t.title = u"";
    t.width = 170;
    t.height = 109;
    t.style = ui::DialogModalFrame;
    t.controls = {
        {IDC_ABOUT_ICON, K::Picture, 14, 14, 21, 20, ui::StyleCenterImage, u""},
        {IDC_ABOUT_VERSION, K::StaticText, 42, 14, 114, 8, 0, u""},
        {IDC_ABOUT_STATUS, K::StaticText, 28, 42, 114, 24, ui::StyleCenter, u""},
        {IDC_ABOUT_SHOW_TIPS, K::CheckBox, 24, 71, 120, 10, ui::StyleTabStop, u""},
        {IDC_ABOUT_CHECK, K::PushButton, 28, 88, 50, 14, ui::StyleTabStop, u""},
        {IDC_ABOUT_DOWNLOAD, K::PushButton, 91, 88, 50, 14, ui::StyleTabStop, u""},
    };
    return t;
}

}  // namespace kelpie
