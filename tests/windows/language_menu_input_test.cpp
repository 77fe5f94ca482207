// The system menu's "Langauge" choice made by real input, as a user makes it:
// keystrokes and mouse moves and clicks go in through SendInput, the way the
// keyboard and mouse drivers hand them to Windows, from a second thread,
// while the window's thread runs the menu's own loop. The menu then delivers
// the choice however Windows does, and the window must take it.
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "host/settings/settings_file.h"
#include "window_fixture.h"

// After the layer's names, some of which the system's header makes macros of.
#include <windows.h>
#undef GetWindowText
#undef GetDlgItemText

namespace window_test {
namespace {

void Key(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

void Press(WORD vk) {
    Key(vk, false);
    Key(vk, true);
}

void MouseAt(POINT p, DWORD buttons = 0) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = LONG(p.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = LONG(p.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
    SendInput(1, &in, sizeof in);
}

void ClickAt(POINT p) {
    MouseAt(p);
    MouseAt(p, MOUSEEVENTF_LEFTDOWN);
    MouseAt(p, MOUSEEVENTF_LEFTUP);
}

// Bounded: the menu's windows appear once its loop has read the input.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int OpenMenuWindows() {
    int open = 0;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w;
         w = FindWindowExW(nullptr, w, L"#32768", nullptr))
        open += IsWindowVisible(w) ? 1 : 0;
    return open;
}

POINT CentreOfItem(HWND owner, HMENU menu, int index) {
    RECT r{};
    GetMenuItemRect(owner, menu, UINT(index), &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

HWND TopWindowTitled(const std::u16string& title) {
    std::pair<std::wstring, HWND> found{std::wstring(title.begin(), title.end()), nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            auto& f = *reinterpret_cast<std::pair<std::wstring, HWND>*>(p);
            wchar_t text[256] = {};
            GetWindowTextW(w, text, 256);
            if (f.first != text) return TRUE;
            f.second = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.second;
}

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
                ClickAt(CentreOfItem(window, system, languages));
                if (!WaitFor([] { return OpenMenuWindows() >= 2; })) return;
                submenuOpened = true;
                ClickAt(CentreOfItem(nullptr, GetSubMenu(system, languages), 1));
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
