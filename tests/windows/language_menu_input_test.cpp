// The system menu's "Langauge" choice made by real input, as a user makes it:
// keystrokes and mouse moves and clicks go in through SendInput, the way the
// keyboard and mouse drivers hand them to Windows, from a second thread,
// while the window's thread runs the menu's own loop. The menu then delivers
// the choice however Windows does, and the window must take it.
#include <atomic>
#include <string>
#include <thread>

#include "host/settings/settings_file.h"
#include "window_fixture.h"

// Last: the system header it brings makes macros of some of the layer's names.
#include "windows/real_input.h"

namespace window_test {
namespace {

using namespace realinput;

TEST_F(MainWindow, TheLanguageIsChosenInTheSystemMenuByMouseAndByKeyboard) {
    for (const bool byMouse : {true, false}) {
        SCOPED_TRACE(byMouse ? "mouse" : "keyboard");
        CKelpie_APDlg& w = Open("[Setting]\nLanguage=0\n");
        ASSERT_TRUE(uit::ShowAndActivate(w));
        const HWND window = TopWindowTitled(w.GetWindowText());
        ASSERT_NE(window, nullptr);
        const HMENU system = GetSystemMenu(window, FALSE);
        int languages = -1;
        for (int i = 0, n = GetMenuItemCount(system); i < n; ++i)
            if (GetSubMenu(system, i)) languages = i;
        ASSERT_GE(languages, 0) << "the system menu has the languages' submenu";

        std::atomic<bool> menuOpened{false}, submenuOpened{false};
        std::thread user([&] {
            // Alt+Space opens the system menu, as the title bar's icon does.
            Key(VK_MENU, false);
            Press(VK_SPACE);
            Key(VK_MENU, true);
            if (!WaitFor([] { return OpenMenuWindows() >= 1; })) return;
            menuOpened = true;
            if (byMouse) {
                ClickAt(CentreOfMenuItem(window, system, languages));
                if (!WaitFor([] { return OpenMenuWindows() >= 2; })) return;
                submenuOpened = true;
                ClickAt(CentreOfMenuItem(nullptr, GetSubMenu(system, languages), 1));
            } else {
                // Up from the top wraps to the last item (the about box), once
                // more past the separator to "Langauge"; Right opens it on
                // English, Down moves to Chinese, Enter takes it.
                Press(VK_UP);
                Press(VK_UP);
                Press(VK_RIGHT);
                if (!WaitFor([] { return OpenMenuWindows() >= 2; })) return;
                submenuOpened = true;
                Press(VK_DOWN);
                Press(VK_RETURN);
            }
        });
        const bool chosen = uit::WaitUntil([&] { return SettingsFile(settingsPath_).Language() == 1; }, 20000);
        if (!chosen) Press(VK_ESCAPE), Press(VK_ESCAPE);  // leave no menu open for what follows
        user.join();
        EXPECT_TRUE(menuOpened) << "Alt+Space opened the system menu";
        EXPECT_TRUE(submenuOpened) << "the languages' submenu opened";
        EXPECT_TRUE(chosen) << "Setting.ini says Chinese";
        EXPECT_EQ(w.GetDlgItemText(IDC_UPDATE), u"更新芯片");
        EXPECT_TRUE(w.MenuIsItemChecked(IDM_CHINESE));
        EXPECT_TRUE(uit::CaptureToPng(w, Screenshot(byMouse ? "language_chosen_by_mouse.png"
                                                            : "language_chosen_by_keyboard.png")));
        w.Destroy();
    }
}

}  // namespace
}  // namespace window_test
