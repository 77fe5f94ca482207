// Real input for the Windows window suites: keystrokes and mouse moves and
// clicks through SendInput, the way the keyboard and mouse drivers hand them
// to Windows (the system's input queue, the focus, the menus' own loops),
// and the window of a dialog found as a user's tools would find it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include <windows.h>
#undef GetWindowText
#undef GetDlgItemText
#undef SetDlgItemText

namespace realinput {

inline void Key(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
}

inline void Press(WORD vk) {
    Key(vk, false);
    Key(vk, true);
}

inline void PressWith(WORD modifier, WORD vk) {
    Key(modifier, false);
    Press(vk);
    Key(modifier, true);
}

inline void MouseAt(POINT p, DWORD buttons = 0) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = LONG(p.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = LONG(p.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
    SendInput(1, &in, sizeof in);
}

inline void ClickAt(POINT p) {
    MouseAt(p);
    MouseAt(p, MOUSEEVENTF_LEFTDOWN);
    MouseAt(p, MOUSEEVENTF_LEFTUP);
}

// For a thread other than the window's: polls, bounded (10 s).
inline bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The menus open now (their windows' class is "#32768").
inline int OpenMenuWindows() {
    int open = 0;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w;
         w = FindWindowExW(nullptr, w, L"#32768", nullptr))
        open += IsWindowVisible(w) ? 1 : 0;
    return open;
}

inline POINT CentreOfMenuItem(HWND owner, HMENU menu, int index) {
    RECT r{};
    GetMenuItemRect(owner, menu, UINT(index), &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The top-level window of this thread with that title.
inline HWND TopWindowTitled(const std::u16string& title) {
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

}  // namespace realinput
