// Dialogs from templates: geometry, controls by id, notifications to handlers,
// posted commands, the modal run and its ways to end, menu entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/font.h"
#include "platform/ui/prompts.h"
#include "platform/ui/test_driver.h"

namespace uit = ui::test;

namespace {

// The insert-area dialog's layout: radio pair, address edit with a filter, check box, OK and Cancel.
ui::DialogTemplate AreaTemplate() {
    // Positions and sizes are in dialog units. The handlers below refer to ids 1048 to 1052.
    ui::DialogTemplate t;
    t.id = 129;
    t.title = u"Select Insert Area";
    t.width = 120;
    t.height = 95;
    // Each row is id, kind, x, y, width, height, style and text. The two radio buttons are
    // exclusive with each other, as RadioGroupAndHandlers checks.
    t.controls = {
        {1051, ui::ControlKind::RadioButton, 17, 12, 84, 10, ui::StyleNone, u"AP (Code)"},
        {1052, ui::ControlKind::RadioButton, 17, 27, 84, 10, ui::StyleNone, u"IAP (Data)"},
        {1050, ui::ControlKind::StaticText, 19, 39, 50, 8, ui::StyleGroup | ui::StyleRight, u"Address : 0x"},
        {1049, ui::ControlKind::Edit, 71, 36, 40, 14, ui::StyleBorder | ui::StyleTabStop | ui::StyleAutoHScroll, u""},
        {1048, ui::ControlKind::CheckBox, 17, 58, 84, 10, ui::StyleTabStop, u"Clear Buffer"},
        {ui::IDOK, ui::ControlKind::DefPushButton, 7, 74, 50, 14, ui::StyleTabStop, u"OK"},
        {ui::IDCANCEL, ui::ControlKind::PushButton, 63, 74, 50, 14, ui::StyleTabStop, u"Cancel"},
    };
    return t;
}

// Clicks on the two radio buttons call handlers that disable or enable the address edit. OnOK
// copies that edit's text before the dialog ends.
class AreaDialog : public ui::Dialog {
public:
    AreaDialog() : Dialog(AreaTemplate()) {
        Bind(1051, ui::BN_CLICKED, &AreaDialog::OnBnClickedCode);
        Bind(1052, ui::BN_CLICKED, &AreaDialog::OnBnClickedData);
    }
    // Runs every time the dialog is created, DoModal included, so each run starts over. The Code
    // radio and the check box are checked, and the edit holds 00007000 and is disabled.
    bool OnInitDialog() override {
        CheckDlgButton(1051, ui::BST_CHECKED);
        CheckDlgButton(1048, ui::BST_CHECKED);
        // The filter admits hex digits of either case and code 8, the backspace typed in
        // CharacterFilterOfTheAddressEdit; any other character is dropped. For example, typing
        // "7gx c00" leaves "7c00".
        EditSetCharFilter(1049, [](char32_t c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == 8;
        });
        SetDlgItemText(1049, u"00007000");
        EnableControl(1049, false);
        ++inits;
        return true;
    }
    void OnBnClickedCode() {
        EnableControl(1049, false);
        log.push_back("code");
    }
    void OnBnClickedData() {
        EnableControl(1049, true);
        log.push_back("data");
    }
    // Reads the edit first, then lets Dialog::OnOK end the dialog. After DoModal returns the
    // dialog is no longer created, so address holds the only copy of the value.
    void OnOK() override {
        address = GetDlgItemText(1049);
        Dialog::OnOK();
    }

    // inits counts OnInitDialog calls, log lists radio handler calls in order, and address holds
    // the edit's text at OK.
    int inits = 0;
    std::vector<std::string> log;
    std::u16string address;
};

// The responder is reset after each test, so a responder that captures a test's local variables
// does not outlive them.
class DialogTest : public ::testing::Test {
protected:
    void TearDown() override { ui::SetPromptResponder({}); }
};

// Each control's pixel rectangle must equal its template rectangle converted with base units taken
// from the system UI font: its average character width and its height.
TEST_F(DialogTest, ControlsSitAtTheirDialogUnitRectangles) {
    AreaDialog dlg;
    ASSERT_TRUE(dlg.Create());
    const ui::FontMetrics m = ui::MeasureFont(ui::SystemUiFont());
    const ui::DialogBaseUnits base{m.averageWidth, m.height};
    ASSERT_GT(base.averageWidth, 0);
    for (int id : {1051, 1052, 1050, 1049, 1048, ui::IDOK, ui::IDCANCEL}) {
        // Every id in the list is in AreaTemplate, so find_if never reaches end here.
        const auto& c = *std::find_if(dlg.Template().controls.begin(), dlg.Template().controls.end(),
                                      [id](const ui::ControlTemplate& t) { return t.id == id; });
        EXPECT_EQ(uit::ControlRect(dlg, id), ui::DluRectToPixels(c.x, c.y, c.width, c.height, base)) << id;
    }
    dlg.Destroy();
}

// Clicking 1052 checks it, unchecks 1051 and runs its handler, which enables the edit. The handler
// also runs for a click on the already checked radio, hence two "data" entries in the log.
TEST_F(DialogTest, RadioGroupAndHandlers) {
    AreaDialog dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.inits, 1);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1051), ui::BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1052), ui::BST_UNCHECKED);
    EXPECT_FALSE(dlg.IsControlEnabled(1049));
    uit::Click(dlg, 1052);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1051), ui::BST_UNCHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1052), ui::BST_CHECKED);
    EXPECT_TRUE(dlg.IsControlEnabled(1049));
    uit::Click(dlg, 1052);  // a checked radio stays checked
    EXPECT_EQ(dlg.IsDlgButtonChecked(1052), ui::BST_CHECKED);
    uit::Click(dlg, 1051);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"data", "data", "code"}));
    // Setting a check in code touches that button only.
    dlg.CheckDlgButton(1052, ui::BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1051), ui::BST_CHECKED);
    // Check boxes toggle by click.
    uit::Click(dlg, 1048);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1048), ui::BST_UNCHECKED);
    dlg.Destroy();
}

// Clicking Data first enables the edit, which OnInitDialog left disabled. Then the filter refuses
// "g", "x" and the space as they are typed.
TEST_F(DialogTest, CharacterFilterOfTheAddressEdit) {
    AreaDialog dlg;
    ASSERT_TRUE(dlg.Create());
    ASSERT_TRUE(uit::ShowAndActivate(dlg));
    uit::Click(dlg, 1052);
    dlg.SetDlgItemText(1049, u"");
    uit::TypeInto(dlg, 1049, U"7gx c00");
    EXPECT_EQ(dlg.GetDlgItemText(1049), u"7c00");
    // Backspace passes the filter and deletes the last character.
    uit::TypeInto(dlg, 1049, U"\b");
    EXPECT_EQ(dlg.GetDlgItemText(1049), u"7c0");
    dlg.Destroy();
}

// A disabled radio ignores the click, and so does a hidden one after being enabled again, so the
// handler log stays empty both times.
TEST_F(DialogTest, DisabledAndHiddenControlsIgnoreClicks) {
    AreaDialog dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.EnableControl(1052, false);
    uit::Click(dlg, 1052);
    EXPECT_TRUE(dlg.log.empty());
    dlg.EnableControl(1052, true);
    dlg.ShowControl(1052, false);
    EXPECT_FALSE(dlg.IsControlVisible(1052));
    uit::Click(dlg, 1052);
    EXPECT_TRUE(dlg.log.empty());
    dlg.ShowControl(1052, true);
    EXPECT_TRUE(dlg.IsControlVisible(1052));
    dlg.Destroy();
}

// DoModal hands the dialog to the responder as a prompt of kind Dialog, with the template title as
// caption. The responder works the dialog the way a user would and ends it with OK.
TEST_F(DialogTest, ModalRunEndsWithOkThroughTheResponder) {
    AreaDialog dlg;
    ui::SetPromptResponder([](const ui::Prompt& p) {
        EXPECT_EQ(p.kind, ui::Prompt::Kind::Dialog);
        EXPECT_EQ(p.caption, u"Select Insert Area");
        auto& d = *p.dialog;
        EXPECT_TRUE(d.IsModal());
        uit::Click(d, 1052);
        d.SetDlgItemText(1049, u"7C00");
        uit::Click(d, ui::IDOK);
        return ui::PromptAnswer{};
    });
    // DoModal returns the id of the button that ended the dialog. By then OnOK has stored the text
    // and the dialog is destroyed.
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(dlg.address, u"7C00");
    EXPECT_FALSE(dlg.IsCreated());
    // Run again: the dialog starts afresh.
    ui::SetPromptResponder([](const ui::Prompt& p) {
        EXPECT_EQ(p.dialog->IsDlgButtonChecked(1051), ui::BST_CHECKED);
        EXPECT_EQ(p.dialog->GetDlgItemText(1049), u"00007000");
        uit::Click(*p.dialog, ui::IDCANCEL);
        return ui::PromptAnswer{};
    });
    // The second run calls OnInitDialog again, so inits is 2 and the edit showed 00007000 again,
    // although 7C00 was entered in the first run.
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(dlg.inits, 2);
}

// Escape and the close box both reach the IDCANCEL click binding, whose handler counts the command
// and ends the dialog. Each way must produce exactly one command.
TEST_F(DialogTest, EscapeAndTheCloseBoxGiveTheCancelCommand) {
    struct Way {
        const char* what;
        void (*act)(ui::Dialog&);
    };
    for (Way way : {Way{"escape", [](ui::Dialog& d) { uit::PressEscape(d); }},
                    Way{"close box", [](ui::Dialog& d) { uit::CloseWindow(d); }}}) {
        AreaDialog dlg;
        int cancels = 0;
        dlg.Bind(ui::IDCANCEL, ui::BN_CLICKED, [&] {
            ++cancels;
            dlg.EndDialog(ui::IDCANCEL);
        });
        ui::SetPromptResponder([&](const ui::Prompt& p) {
            way.act(*p.dialog);
            // The key or close event may be handled after act returns, so the responder waits, up
            // to 5000, for the handler before returning.
            uit::WaitUntil([&] { return cancels > 0; }, 5000);
            return ui::PromptAnswer{};
        });
        EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL) << way.what;
        EXPECT_EQ(cancels, 1) << way.what;
    }
}

// While Cancel is disabled, the close box is ignored and Result stays 0. Once Cancel is enabled,
// the close box ends the dialog with IDCANCEL.
TEST_F(DialogTest, CloseBoxDoesNothingWhileCancelIsDisabled) {
    AreaDialog dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.EnableControl(ui::IDCANCEL, false);
    uit::CloseWindow(dlg);
    uit::ProcessEvents();
    EXPECT_EQ(dlg.Result(), 0);
    dlg.EnableControl(ui::IDCANCEL, true);
    uit::CloseWindow(dlg);
    EXPECT_TRUE(uit::WaitUntil([&] { return dlg.Result() == ui::IDCANCEL; }));
    dlg.Destroy();
}

// When a responder returns without ending the dialog, DoModal finishes with IDCANCEL.
TEST_F(DialogTest, ResponderThatLeavesTheDialogOpenCancelsIt) {
    AreaDialog dlg;
    ui::SetPromptResponder([](const ui::Prompt&) { return ui::PromptAnswer{}; });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
}

// A dialog with one of each of the other kinds.
ui::DialogTemplate PanelTemplate() {
    // 1038 starts hidden through StyleHidden. 1029 is the multi-line, read-only pane that
    // MessagePaneAppendsAndRemovesByPosition writes to.
    ui::DialogTemplate t;
    t.title = u"Panel";
    t.width = 250;
    t.height = 150;
    t.controls = {
        {1001, ui::ControlKind::GroupBox, 4, 2, 120, 40, ui::StyleNone, u"Part"},
        {1013, ui::ControlKind::DropDownList, 10, 14, 100, 30, ui::StyleTabStop, u""},
        {1029, ui::ControlKind::Edit, 130, 4, 110, 60,
         ui::StyleMultiLine | ui::StyleReadOnly | ui::StyleVScroll | ui::StyleBorder, u""},
        {1040, ui::ControlKind::ProgressBar, 4, 70, 120, 10, ui::StyleNone, u""},
        {1031, ui::ControlKind::Edit, 4, 84, 120, 14, ui::StyleReadOnly | ui::StyleBorder, u""},
        {1037, ui::ControlKind::PushButton, 130, 70, 60, 14, ui::StyleTabStop, u"Load"},
        {1038, ui::ControlKind::PushButton, 130, 90, 60, 14, ui::StyleHidden, u"Hidden"},
        {1000, ui::ControlKind::Picture, 200, 70, 40, 40, ui::StyleCenterImage, u""},
    };
    return t;
}

// Logs selection changes with the index read inside the handler, clicks on Load, and menu choices,
// which arrive through OnSysCommand.
class PanelDialog : public ui::Dialog {
public:
    PanelDialog() : Dialog(PanelTemplate()) {
        Bind(1013, ui::CBN_SELCHANGE, [this] { log.push_back("sel " + std::to_string(ComboGetCurSel(1013))); });
        Bind(1037, ui::BN_CLICKED, [this] { log.push_back("load"); });
    }
    void OnSysCommand(int id) override { log.push_back("menu " + std::to_string(id)); }
    std::vector<std::string> log;
};

// Entries keep the order they were added in: "COM10" stays at index 3, after "COM3".
// FindStringExact is case-sensitive. ComboSetCurSel changes the shown text without notifying
// anyone; only a user's choice sends CBN_SELCHANGE.
TEST_F(DialogTest, DropDownListKeepsInsertionOrder) {
    PanelDialog dlg;
    ASSERT_TRUE(dlg.Create());
    for (auto s : {u"VB60", u"VB40", u"COM3", u"COM10", u"AUX"}) dlg.ComboAddString(1013, s);
    EXPECT_EQ(dlg.ComboGetCount(1013), 5);
    EXPECT_EQ(dlg.ComboGetText(1013, 3), u"COM10");
    EXPECT_EQ(dlg.ComboGetCurSel(1013), -1);  // nothing chosen until someone does
    EXPECT_EQ(dlg.ComboFindStringExact(1013, u"COM3"), 2);
    EXPECT_EQ(dlg.ComboFindStringExact(1013, u"com3"), -1);
    dlg.ComboSetCurSel(1013, 0);
    EXPECT_EQ(dlg.GetDlgItemText(1013), u"VB60");
    EXPECT_TRUE(dlg.log.empty());  // a selection by code notifies nobody
    uit::ChooseComboEntry(dlg, 1013, 4);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"sel 4"}));
    dlg.ComboResetContent(1013);
    EXPECT_EQ(dlg.ComboGetCount(1013), 0);
    EXPECT_EQ(dlg.ComboGetCurSel(1013), -1);
    dlg.Destroy();
}

TEST_F(DialogTest, MessagePaneAppendsAndRemovesByPosition) {
    PanelDialog dlg;
    ASSERT_TRUE(dlg.Create());
    // Appends by putting an empty selection at the end, replacing it with the text, then scrolling
    // to the bottom.
    auto append = [&](const std::u16string& text) {
        const int end = int(dlg.GetDlgItemText(1029).size());
        dlg.EditSetSel(1029, end, end);
        dlg.EditReplaceSel(1029, text);
        dlg.EditScrollToBottom(1029);
    };
    append(u"000 - Update Target =>");
    append(u"Please repower on DUT");
    // The blinking prompt: select its last characters and replace them with nothing.
    const int length = int(dlg.GetDlgItemText(1029).size());
    // "Please repower on DUT" is 21 characters long, so selecting the last 21 and replacing them
    // with nothing removes exactly that prompt.
    dlg.EditSetSel(1029, length - 21, length);
    EXPECT_EQ(dlg.EditGetSel(1029), (std::pair<int, int>{length - 21, length}));
    dlg.EditReplaceSel(1029, u"");
    append(u"Pass   [1.234\"]\r\n");
    append(u"001 - Dump Info =>");
    EXPECT_EQ(dlg.GetDlgItemText(1029), u"000 - Update Target =>Pass   [1.234\"]\r\n001 - Dump Info =>");
    // Positions count both characters of a line break.
    const int total = int(dlg.GetDlgItemText(1029).size());
    // An end of -1 selects to the end of the text, and the selection reads back as the full
    // length.
    dlg.EditSetSel(1029, total - 4, -1);
    EXPECT_EQ(dlg.EditGetSel(1029), (std::pair<int, int>{total - 4, total}));
    dlg.SetDlgItemText(1029, u"");
    EXPECT_EQ(dlg.GetDlgItemText(1029), u"");
    dlg.Destroy();
}

// Positions above 100 are capped: 250 reads back as 100. An id that is not in the template, such
// as 4242, reads as empty text.
TEST_F(DialogTest, ProgressTextEnabledVisible) {
    PanelDialog dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.ProgressGetPos(1040), 0);
    dlg.ProgressSetPos(1040, 42);
    EXPECT_EQ(dlg.ProgressGetPos(1040), 42);
    dlg.ProgressSetPos(1040, 250);
    EXPECT_EQ(dlg.ProgressGetPos(1040), 100);
    EXPECT_FALSE(dlg.IsControlVisible(1038));
    dlg.SetDlgItemText(1037, u"Stop");
    EXPECT_EQ(dlg.GetDlgItemText(1037), u"Stop");
    dlg.SetDlgItemText(1031, u"blink.hex");
    EXPECT_EQ(dlg.GetDlgItemText(1031), u"blink.hex");
    dlg.ShowControl(1031, false);
    EXPECT_FALSE(dlg.IsControlVisible(1031));
    EXPECT_TRUE(dlg.IsControlVisible(1040));
    EXPECT_FALSE(dlg.HasControl(4242));
    EXPECT_EQ(dlg.GetDlgItemText(4242), u"");
    dlg.Destroy();
}

// PostCommand only queues, while SendCommand runs at once, so the sent click is logged first. The
// two posted commands follow in posting order on ProcessEvents. The combo has no entries, so its
// selection reads -1.
TEST_F(DialogTest, PostedCommandsRunLaterInOrder) {
    PanelDialog dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.PostCommand(1037, ui::BN_CLICKED);
    dlg.PostCommand(1013, ui::CBN_SELCHANGE);
    dlg.SendCommand(1037, ui::BN_CLICKED);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"load"}));
    uit::ProcessEvents();
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"load", "load", "sel -1"}));
    dlg.Destroy();
}

// Deleting the dialog before ProcessEvents drops its queued command, so its handler is never
// called.
TEST_F(DialogTest, PostedCommandsOfADestroyedDialogAreDropped) {
    auto dlg = std::make_unique<PanelDialog>();
    ASSERT_TRUE(dlg->Create());
    dlg->PostCommand(1037, ui::BN_CLICKED);
    dlg.reset();
    uit::ProcessEvents();  // nothing to run, nothing to crash
    SUCCEED();
}

// MenuAppendPopup returns the value passed as the parent for submenu items. Items appended without
// a parent go at the top.
TEST_F(DialogTest, MenuEntriesWithCheckMarks) {
    PanelDialog dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.MenuAppendSeparator();
    const int language = dlg.MenuAppendPopup(u"Langauge");
    dlg.MenuAppendItem(32, u"English", language);
    dlg.MenuAppendItem(48, u"简体中文", language);
    dlg.MenuAppendSeparator();
    dlg.MenuAppendItem(16, u"About Kelpie_AP(&A)...");
    dlg.MenuCheckItem(32, true);
    EXPECT_TRUE(dlg.MenuIsItemChecked(32));
    EXPECT_FALSE(dlg.MenuIsItemChecked(48));
    EXPECT_EQ(dlg.MenuItemText(48), u"简体中文");
    // Choosing an item reports its id to OnSysCommand and leaves every check mark as it was.
    uit::ChooseMenuItem(dlg, 48);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"menu 48"}));
    // The program moves the check marks, a click alone does not.
    EXPECT_FALSE(dlg.MenuIsItemChecked(48));
    dlg.MenuCheckItem(32, false);
    dlg.MenuCheckItem(48, true);
    uit::ChooseMenuItem(dlg, 32);
    EXPECT_TRUE(dlg.MenuIsItemChecked(48));
    EXPECT_FALSE(dlg.MenuIsItemChecked(32));
    uit::ChooseMenuItem(dlg, 16);
    EXPECT_EQ(dlg.log.back(), "menu 16");
    dlg.MenuSetItemText(16, u"更新 Kelpie_AP(&A)...");
    EXPECT_EQ(dlg.MenuItemText(16), u"更新 Kelpie_AP(&A)...");
    // A greyed entry is not chosen, in a submenu as at the top.
    for (int id : {16, 48}) {
        dlg.log.clear();
        dlg.MenuEnableItem(id, false);
        EXPECT_FALSE(uit::IsMenuItemEnabled(dlg, id)) << id;
        uit::ChooseMenuItem(dlg, id);
        EXPECT_TRUE(dlg.log.empty()) << id;
        dlg.MenuEnableItem(id, true);
        EXPECT_TRUE(uit::IsMenuItemEnabled(dlg, id)) << id;
        uit::ChooseMenuItem(dlg, id);
        EXPECT_EQ(dlg.log, std::vector<std::string>{"menu " + std::to_string(id)});
    }
    dlg.Destroy();
}

// Processing events after showing each dialog lets it finish drawing before it is captured to a
// PNG file under KELPIE_SCREENSHOT_DIR.
TEST_F(DialogTest, ScreenshotOfTheDialogs) {
    AreaDialog area;
    ASSERT_TRUE(area.Create());
    ASSERT_TRUE(uit::ShowAndActivate(area));
    uit::ProcessEvents();
    EXPECT_TRUE(uit::CaptureToPng(area, KELPIE_SCREENSHOT_DIR "/dialog_insert_area.png"));
    area.Destroy();
    PanelDialog panel;
    ASSERT_TRUE(panel.Create());
    const int language = panel.MenuAppendPopup(u"Langauge");
    panel.MenuAppendItem(32, u"English", language);
    panel.MenuCheckItem(32, true);
    panel.ComboAddString(1013, u"RZ-300 Series");
    panel.ComboSetCurSel(1013, 0);
    panel.SetDlgItemText(1029, u"000 - Load => blink.hex   [0.012\"]\r\n001 - Update Target =>Pass   [3.456\"]\r\n");
    panel.ProgressSetPos(1040, 60);
    panel.ShowControl(1031, false);
    ASSERT_TRUE(uit::ShowAndActivate(panel));
    uit::ProcessEvents();
    EXPECT_TRUE(uit::CaptureToPng(panel, KELPIE_SCREENSHOT_DIR "/dialog_panel.png"));
    panel.Destroy();
}

}  // namespace
