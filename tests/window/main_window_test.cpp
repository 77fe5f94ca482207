// The main window: start-up, lists, options, languages and settings.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/ui_thread.h"
#include "platform/utf.h"

#include "host/settings/settings_file.h"
#include "window_fixture.h"

namespace window_test {
namespace {

// With no settings file the window starts on the first series and part, and at exit writes only
// two keys.
TEST_F(MainWindow, FirstStartWithoutSettings) {
    CKelpie_APDlg& w = Open();
    EXPECT_EQ(w.GetWindowText(), u"norvale Kelpie v1.3.0.1");
    // Its controls do not reflow: the frame keeps its size, no blank margin.
    EXPECT_FALSE(uit::IsResizable(w));
    EXPECT_EQ(Entries(IDC_SERIES), (std::vector<std::u16string>{u"RZ-300 Series", u"RZ-400 Series", u"RZ-500 Series"}));
    EXPECT_EQ(Selected(IDC_SERIES), u"RZ-300 Series");
    EXPECT_EQ(Entries(IDC_PART),
              (std::vector<std::u16string>{u"RZ-310", u"RZ-320", u"RZ-325", u"RZ-330", u"RZ-335"}));
    EXPECT_EQ(Selected(IDC_PART), u"RZ-310");
    EXPECT_EQ(w.Job().partIndex, 0);
    const auto ports = Entries(IDC_PORT);
    // Entries 0 and 1 are the adapters VB60 and VB40; more may follow.
    ASSERT_GE(ports.size(), 2u);
    EXPECT_EQ(ports[0], u"VB60");
    EXPECT_EQ(ports[1], u"VB40");
    // Never an adapter that is not connected.
    if (w.ComboGetCurSel(IDC_PORT) >= 0) {
        EXPECT_NE(w.ComboGetItemDetail(IDC_PORT, w.ComboGetCurSel(IDC_PORT)), u"adapter, not connected");
    }
    // rfind with start 0 is a prefix test: the first entry's detail starts with "adapter, " in
    // either state.
    EXPECT_EQ(w.ComboGetItemDetail(IDC_PORT, 0).rfind(u"adapter, ", 0), 0u);
    EXPECT_EQ(Entries(IDC_BAUD), std::vector<std::u16string>{u"115200"});
    EXPECT_EQ(Entries(IDC_CHECK_RATE), std::vector<std::u16string>{u"115200"});
    EXPECT_TRUE(w.MenuIsItemChecked(IDM_ENGLISH));
    EXPECT_FALSE(w.MenuIsItemChecked(IDM_CHINESE));
    for (int id : {IDC_LABEL_BAUD, IDC_BAUD, IDC_LABEL_CHECK_RATE, IDC_CHECK_RATE, IDC_ASSISTANT})
        EXPECT_FALSE(w.IsControlVisible(id)) << id;
    EXPECT_FALSE(w.IsControlEnabled(IDC_UPDATE));
    EXPECT_FALSE(w.IsControlEnabled(IDC_RE_UPDATE));
    EXPECT_TRUE(w.IsControlEnabled(IDC_DUMP_INFO));
    // RZ-310 is a boot-ROM part here, so all eight option slots are blank and disabled.
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(w.GetDlgItemText(IDC_OPTION_FIRST + k), u"") << "a boot-ROM part has no options";
        EXPECT_FALSE(w.IsControlEnabled(IDC_OPTION_FIRST + k));
    }
    EXPECT_EQ(w.GetDlgItemText(IDC_LABEL_SERIES), u"Part No : ");
    EXPECT_EQ(w.GetDlgItemText(IDC_UPDATE), u"Update Target");
    EXPECT_EQ(w.State(), BufferState::Empty);
    EXPECT_TRUE(uit::CaptureToPng(w, Screenshot("main_window.png")));

    // Exit writes the part and the folder of the last image.
    uit::Click(w, IDC_EXIT);
    // Exit ends the dialog with IDCANCEL; the file then holds exactly the part index and an empty
    // folder, with LF line ends.
    EXPECT_EQ(w.Result(), ui::IDCANCEL);
    const SettingsFile settings(settingsPath_);
    EXPECT_EQ(settings.LastPartNo(), 0);
    EXPECT_EQ(testsupport::ReadFile(settingsPath_), "[Setting]\nLastPartNo=0\nLoadFilePath=\n");
}

TEST_F(MainWindow, TheStoredPartAndItsOptions) {
    // LastPartNo 6 is RZ-510, which sits in the third series.
    CKelpie_APDlg& w = Open("[Setting]\nLastPartNo=6\n");
    EXPECT_EQ(Selected(IDC_SERIES), u"RZ-500 Series");
    EXPECT_EQ(Selected(IDC_PART), u"RZ-510");
    EXPECT_EQ(w.Job().partIndex, 6);
    // Only the first five slots carry names; slot 1, WDG_SW, starts checked, and the job's option
    // array follows the boxes.
    const char16_t* names[] = {u"RD_PROT (LOCK)", u"WDG_SW", u"nRST_STOP", u"nRST_PA10", u"WR_PROT", u"", u"", u""};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(w.GetDlgItemText(IDC_OPTION_FIRST + k), names[k]);
        EXPECT_EQ(w.IsControlEnabled(IDC_OPTION_FIRST + k), k < 5);
        EXPECT_EQ(w.IsDlgButtonChecked(IDC_OPTION_FIRST + k), k == 1 ? ui::BST_CHECKED : ui::BST_UNCHECKED);
        EXPECT_EQ(w.Job().options[k], k == 1 ? 1 : 0) << "the posted click took the default of slot " << k;
    }
    // The loader part has no dump and no boot-ROM erase options.
    EXPECT_FALSE(w.IsControlEnabled(IDC_DUMP_INFO));
    EXPECT_FALSE(w.IsControlEnabled(IDC_ERASE_BY_FILE_SIZE));
    EXPECT_FALSE(w.IsControlEnabled(IDC_EXTERNAL_RESET));

    // Another series lists its own parts and takes the first.
    uit::ChooseComboEntry(w, IDC_SERIES, 1);
    EXPECT_EQ(Entries(IDC_PART), std::vector<std::u16string>{u"RZ-410"});
    EXPECT_EQ(w.Job().partIndex, 5);
    EXPECT_TRUE(w.IsControlEnabled(IDC_DUMP_INFO));
}

TEST_F(MainWindow, AStoredPartThatDoesNotExistFallsBackToTheFirst) {
    // 42 names no part, so index 0 and RZ-310 are taken instead.
    CKelpie_APDlg& w = Open("[Setting]\nLastPartNo=42\n");
    EXPECT_EQ(w.Job().partIndex, 0);
    EXPECT_EQ(Selected(IDC_PART), u"RZ-310");
}

// The buttons of a Yes/No box of the window, as a person sees them (answered No).
std::vector<std::u16string> ButtonsOfABox(CKelpie_APDlg& w) {
    // The box is modal and runs its own event loop; a function posted before it opens runs inside
    // that loop, looks for the shown box and presses Return, which picks No since MB_DEFBUTTON2
    // makes it the default.
    std::optional<uit::MessageBoxState> seen;
    int tries = 0;
    std::function<void()> look = [&] {
        if ((seen = uit::ShownMessageBox())) return uit::PressKeyOnMessageBox(ui::Key::Return);
        // Until the box appears the function posts itself again, giving up after 1000 tries; seen
        // then stays empty and an empty list is returned.
        if (++tries < 1000) ui::PostToUiThread(look);
    };
    ui::PostToUiThread(look);
    ui::MessageBox(u"?", ui::MB_YESNO | ui::MB_DEFBUTTON2, {}, &w);
    if (!seen) return {};
    std::vector<std::u16string> buttons = seen->buttons;
    // The comparator ranks a Yes button, in either language, before the rest, so the result does
    // not depend on the platform's button order.
    std::sort(buttons.begin(), buttons.end(), [](const std::u16string& a, const std::u16string& b) {
        return (a == u"是" || a == u"Yes") > (b == u"是" || b == u"Yes");
    });
    return buttons;
}

TEST_F(MainWindow, Languages) {
    struct Case {
        const char* file;
        bool englishChecked, chineseChecked;
        std::u16string update;
    };
    const Case cases[] = {
        {"[Setting]\nLanguage=1\n", false, true, u"更新芯片"},
        {"[Setting]\nLanguage=2\n", true, false, u"更新芯片"},  // the mark set when the menu was built stays
        {"[Setting]\nLanguage=0\n", true, false, u"Update Target"},
    };
    for (const Case& c : cases) {
        CKelpie_APDlg& w = Open(c.file);
        EXPECT_EQ(w.MenuIsItemChecked(IDM_ENGLISH), c.englishChecked) << c.file;
        EXPECT_EQ(w.MenuIsItemChecked(IDM_CHINESE), c.chineseChecked) << c.file;
        EXPECT_EQ(w.GetDlgItemText(IDC_UPDATE), c.update) << c.file;
        w.Destroy();
    }

    CKelpie_APDlg& w = Open("[Setting]\nLanguage=0\nLastPartNo=6\n");
    // Switching language writes the setting immediately, relabels the controls and moves the menu
    // mark, while option names and the title keep their text.
    uit::ChooseMenuItem(w, IDM_CHINESE);
    EXPECT_EQ(SettingsFile(settingsPath_).Language(), 1) << "written at once";
    EXPECT_TRUE(w.MenuIsItemChecked(IDM_CHINESE));
    EXPECT_FALSE(w.MenuIsItemChecked(IDM_ENGLISH));
    EXPECT_EQ(w.GetDlgItemText(IDC_LABEL_PORT), u"串口选择 : ");
    EXPECT_EQ(w.GetDlgItemText(IDC_OPTION_FIRST), u"RD_PROT (LOCK)") << "option names are the catalogue's";
    EXPECT_EQ(w.GetWindowText(), u"norvale Kelpie v1.3.0.1");
    EXPECT_TRUE(uit::CaptureToPng(w, Screenshot("main_window_chinese.png")));
    EXPECT_EQ(ButtonsOfABox(w), (std::vector<std::u16string>{u"是", u"否"})) << "the boxes speak the window's language";
    uit::ChooseMenuItem(w, IDM_ENGLISH);
    EXPECT_EQ(SettingsFile(settingsPath_).Language(), 0);
    EXPECT_EQ(w.GetDlgItemText(IDC_LABEL_PORT), u"Port No : ");
    EXPECT_EQ(ButtonsOfABox(w), (std::vector<std::u16string>{u"Yes", u"No"}));
}

TEST_F(MainWindow, CheckBoxesFeedTheJobAndExcludeEachOther) {
    CKelpie_APDlg& w = Open();
    uit::Click(w, IDC_ERASE_BY_FILE_SIZE);
    uit::Click(w, IDC_EXTERNAL_RESET);
    // Each box sets its own bit in modeFlags; a second click clears only that bit.
    EXPECT_EQ(w.Job().modeFlags, ModeEraseByFileSize | ModeExternalRstnColdReset);
    uit::Click(w, IDC_ERASE_BY_FILE_SIZE);
    EXPECT_EQ(w.Job().modeFlags, ModeExternalRstnColdReset);

    uit::Click(w, IDC_ENABLE_MODIFY);
    // Enable-modify and auto-reload exclude each other: checking one disables the other, and
    // modifying also makes the view writable.
    EXPECT_FALSE(w.IsControlEnabled(IDC_AUTO_RELOAD));
    EXPECT_FALSE(w.HexView().Fields().readOnly);
    uit::Click(w, IDC_ENABLE_MODIFY);
    EXPECT_TRUE(w.IsControlEnabled(IDC_AUTO_RELOAD));
    EXPECT_TRUE(w.HexView().Fields().readOnly);
    uit::Click(w, IDC_AUTO_RELOAD);
    EXPECT_TRUE(w.AutoReload());
    EXPECT_FALSE(w.IsControlEnabled(IDC_ENABLE_MODIFY));

    // While a job runs the controls are off; afterwards the exclusions still hold.
    w.EnableJobControls(false);
    for (int id : {IDC_SERIES, IDC_PART, IDC_PORT, IDC_LOAD, IDC_CLEAR_MESSAGE, IDC_EXIT, IDC_AUTO_RELOAD})
        EXPECT_FALSE(w.IsControlEnabled(id)) << id;
    uit::CloseWindow(w);
    // A close request during a job does not end the dialog with IDCANCEL.
    EXPECT_NE(w.Result(), ui::IDCANCEL) << "no closing while a job runs";
    w.EnableJobControls(true);
    // Re-enabling keeps the exclusions: auto-reload is checked, so enable-modify stays off, and
    // slot 0 stays off because RZ-310 uses no options.
    EXPECT_TRUE(w.IsControlEnabled(IDC_AUTO_RELOAD));
    EXPECT_FALSE(w.IsControlEnabled(IDC_ENABLE_MODIFY));
    EXPECT_FALSE(w.IsControlEnabled(IDC_OPTION_FIRST)) << "a slot the part does not use stays off";
}

}  // namespace
}  // namespace window_test
