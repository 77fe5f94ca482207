/*
 * Builds the main window's template: its id, title, fixed size and frame, and each control's kind,
 * place, size and style. Every control starts with empty text. The baud, check-rate and assistant
 * controls start hidden. The file-name box and the progress bar share one rectangle. Eight check
 * boxes go by bare ids 1020 to 1027, in two columns of four.
 */
#include "app/window/main_dialog_template.h"

#include "app/window/main_dialog_ids.h"

namespace kelpie {

ui::DialogTemplate MainDialogTemplate() {
    using K = ui::ControlKind;
    // Short names for the style flags, so that each control's row stays on one line.
    constexpr uint32_t Hidden = ui::StyleHidden;
    constexpr uint32_t Tab = ui::StyleTabStop;
    constexpr uint32_t Right = ui::StyleRight;
    ui::DialogTemplate t;
    t.id = IDD_KELPIE_AP_DIALOG;
    t.title = u"Kelpie";
    // The banner spans x 7 to 427, leaving the same 7 as a margin to the right edge at 434. The
    // lowest row ends at 345 + 14 = 359, which leaves 7 below it within the height of 366.
    t.width = 434;
    t.height = 366;
    // Its controls are laid out for this size and do not reflow: the frame
    // keeps it, rather than show a blank margin.
    t.style = ui::DialogModalFrame;
    // Each row gives the control's id and kind, then its left, top, width and height, its style
    // and its text. IDC_FILE_NAME and IDC_PROGRESS both sit at 7,345 with a size of 254x14, so
    // only one of them should be shown at a time.
    t.controls = {
        {IDC_BANNER, K::Picture, 7, 7, 420, 42, ui::StyleCenterImage, u""},
        {IDC_GROUP_PART, K::GroupBox, 7, 49, 129, 50, 0, u""},
        {IDC_LABEL_SERIES, K::StaticText, 11, 62, 50, 8, Right, u""},
        {IDC_SERIES, K::DropDownList, 63, 60, 65, 30, Tab, u""},
        {IDC_PART, K::DropDownList, 17, 79, 111, 30, Tab, u""},
        {IDC_GROUP_PORT, K::GroupBox, 7, 102, 129, 30, 0, u""},
        {IDC_LABEL_PORT, K::StaticText, 11, 115, 50, 8, Right, u""},
        {IDC_PORT, K::DropDownList, 63, 114, 65, 30, Tab, u""},
        {IDC_GROUP_DOWNLOAD, K::GroupBox, 7, 135, 129, 50, 0, u""},
        {IDC_AUTO_RELOAD, K::CheckBox, 17, 145, 100, 10, Tab, u""},
        {IDC_ERASE_BY_FILE_SIZE, K::CheckBox, 17, 158, 100, 10, Tab, u""},
        {IDC_EXTERNAL_RESET, K::CheckBox, 17, 171, 100, 10, Tab, u""},
        {IDC_GROUP_MESSAGE, K::GroupBox, 143, 49, 208, 83, 0, u""},
        {IDC_MESSAGE, K::Edit, 149, 58, 197, 68, ui::StyleMultiLine | ui::StyleReadOnly | ui::StyleVScroll | ui::StyleBorder,
         u""},
        {IDC_LOAD, K::PushButton, 358, 53, 69, 12, Tab, u""},
        {IDC_UPDATE, K::PushButton, 358, 66, 69, 12, Tab, u""},
        {IDC_RE_UPDATE, K::PushButton, 358, 79, 69, 12, Tab, u""},
        {IDC_DUMP_INFO, K::PushButton, 358, 92, 69, 12, Tab, u""},
        {IDC_CLEAR_MESSAGE, K::PushButton, 358, 105, 69, 12, Tab, u""},
        {IDC_EXIT, K::PushButton, 358, 118, 69, 12, Tab, u""},
        {IDC_GROUP_OPTIONS, K::GroupBox, 143, 135, 284, 50, 0, u""},
        {1020, K::CheckBox, 159, 142, 107, 10, Tab, u""},
        {1021, K::CheckBox, 159, 152, 107, 10, Tab, u""},
        {1022, K::CheckBox, 159, 162, 107, 10, Tab, u""},
        {1023, K::CheckBox, 159, 172, 107, 10, Tab, u""},
        {1024, K::CheckBox, 295, 142, 107, 10, Tab, u""},
        {1025, K::CheckBox, 295, 152, 107, 10, Tab, u""},
        {1026, K::CheckBox, 295, 162, 107, 10, Tab, u""},
        {1027, K::CheckBox, 295, 172, 107, 10, Tab, u""},
        {IDC_GROUP_BUFFER, K::GroupBox, 7, 188, 420, 151, 0, u""},
        {IDC_HEX_VIEW, K::Custom, 17, 201, 398, 129, Tab, u""},
        {IDC_ENABLE_MODIFY, K::CheckBox, 338, 334, 76, 10, Tab, u""},
        {IDC_LABEL_BAUD, K::StaticText, 23, 257, 50, 8, Right | Hidden, u""},
        {IDC_BAUD, K::DropDownList, 75, 255, 65, 30, Tab | Hidden, u""},
        {IDC_LABEL_CHECK_RATE, K::StaticText, 23, 271, 50, 8, Right | Hidden, u""},
        {IDC_CHECK_RATE, K::DropDownList, 75, 269, 65, 30, Tab | Hidden, u""},
        {IDC_ASSISTANT, K::PushButton, 325, 290, 69, 14, Tab | Hidden, u""},
        {IDC_FILE_NAME, K::Edit, 7, 345, 254, 14, ui::StyleReadOnly | ui::StyleBorder | ui::StyleAutoHScroll, u""},
        {IDC_PROGRESS, K::ProgressBar, 7, 345, 254, 14, 0, u""},
        {IDC_LABEL_FILE_SIZE, K::StaticText, 263, 348, 45, 8, Right, u""},
        {IDC_FILE_SIZE, K::Edit, 311, 345, 40, 14, ui::StyleReadOnly, u""},
        {IDC_LABEL_CHECK_SUM, K::StaticText, 354, 348, 45, 8, Right, u""},
        {IDC_CHECK_SUM, K::Edit, 402, 345, 25, 14, ui::StyleReadOnly, u""},
    };
    return t;
}

}  // namespace kelpie
