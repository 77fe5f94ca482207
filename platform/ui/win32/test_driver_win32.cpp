/*
 * Drives the program's windows, dialogs and message boxes from tests on the same thread. It pumps
 * and waits on the message queue, sends synthetic key, mouse, wheel, timer and scroll messages
 * straight to window procedures, and takes screenshots saved as PNG. Messages to custom windows go
 * inside an Injected scope, so the window reads the given modifiers instead of the keyboard's.
 * Input for dialogs and message boxes is posted instead where it must pass through the dialog
 * manager's own loop. Some calls check the handle again after each message, because handling one
 * can destroy the window.
 */
#include "platform/ui/win32/win32_common.h"

#include <algorithm>
#include <vector>

#include "platform/ui/test_driver.h"
#include "platform/ui/win32/dialog_impl.h"
#include "platform/ui/win32/image_win32.h"
#include "platform/ui/win32/window_impl.h"

namespace ui::test {
namespace {

HWND ControlWindow(const Dialog& dialog, int id) {
    const auto* c = dialog.impl()->Find(id);
    // Null when the dialog has no control with this id, which callers treat as nothing to do.
    return c ? c->hwnd : nullptr;
}

bool Activate(HWND top) {
    ShowWindow(top, SW_SHOW);
    SetForegroundWindow(top);
    SetActiveWindow(top);
    // Activation is asynchronous, so this pumps messages for up to 5 seconds until the window is
    // really the active one.
    return WaitUntil([top] { return GetActiveWindow() == top; }, 5000);
}

// An input event made here: its modifiers are the ones given, not the keyboard's.
class Injected {
public:
    // Only for the lifetime of this object: the window's handlers see injected input and these
    // modifiers, and the destructor turns that off again.
    Injected(CustomWindow& window, Modifiers m) : impl_(*window.impl()) {
        impl_.injected = true;
        impl_.injectedModifiers = m;
    }
    ~Injected() { impl_.injected = false; }

private:
    CustomWindow::Impl& impl_;
};

// The int16 cast keeps negative coordinates as two's complement in each 16-bit half; for example,
// x = -5 becomes 0xFFFB.
LPARAM PointParam(Point p) { return MAKELPARAM(uint16_t(int16_t(p.x)), uint16_t(int16_t(p.y))); }

WPARAM MouseKeys(Modifiers m) {
    WPARAM w = 0;
    if (m & ModShift) w |= MK_SHIFT;
    if (m & ModCtrl) w |= MK_CONTROL;
    return w;
}

// One key press through the window's own handling: the key, then its character
// unless the key was used up.
void KeyTo(HWND hwnd, UINT vk, char32_t ch) {
    // SendMessageW reaches the window procedure directly and skips TranslateMessage, so the
    // character message is sent explicitly. An lParam of 1 is a repeat count of 1; 0xC0000001 adds
    // the previous-state and transition bits a key release carries.
    SendMessageW(hwnd, WM_KEYDOWN, vk, 1);
    if (ch) SendMessageW(hwnd, WM_CHAR, WPARAM(ch), 1);
    SendMessageW(hwnd, WM_KEYUP, vk, LPARAM(0xC0000001));
}

UINT VkOfChar(char32_t ch) {
    // Letters map to their upper-case virtual key and 8 to Backspace. Anything else gets 0, and
    // KeyTo still sends its character.
    if (ch >= 'a' && ch <= 'z') return UINT('A' + (ch - 'a'));
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return UINT(ch);
    if (ch == ' ') return VK_SPACE;
    if (ch == 8) return VK_BACK;
    return 0;
}

// Our custom-drawn windows in the tree paint themselves once more onto the
// picture, steadily: the system's caret blinks, theirs does not.
void OverlayCustomWindows(HWND top, HWND hwnd, HDC dc) {
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    if (wcscmp(cls, L"KelpieCustomWindow") == 0 && IsWindowVisible(hwnd)) {
        POINT client{0, 0};
        ClientToScreen(hwnd, &client);
        RECT topRect{};
        GetWindowRect(top, &topRect);
        POINT old{};
        // The origin moves to where the child's client area sits inside the whole top window. For
        // example, top at (100,50) and child client at (108,81) give (8,31), so the child paints
        // in place.
        SetViewportOrgEx(dc, client.x - topRect.left, client.y - topRect.top, &old);
        SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        SetViewportOrgEx(dc, old.x, old.y, nullptr);
    }
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) OverlayCustomWindows(top, c, dc);
}

// The window as it is on the display, frame included: what its own surface
// holds once everything pending has been painted.
bool Capture(HWND hwnd, const std::string& path) {
    if (!hwnd) return false;
    // RDW_UPDATENOW paints synchronously, including frame and children. The pump that follows
    // handles whatever that painting posted.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ProcessEvents();
    RECT r{};
    GetWindowRect(hwnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    // The window DC includes the frame, so the picture covers the whole window rectangle.
    HDC source = GetWindowDC(hwnd);
    HDC dc = CreateCompatibleDC(source);
    HBITMAP bmp = CreateCompatibleBitmap(source, w, h);
    HGDIOBJ old = SelectObject(dc, bmp);
    BitBlt(dc, 0, 0, w, h, source, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, source);
    OverlayCustomWindows(hwnd, hwnd, dc);
    // The bitmap is deselected and its memory DC deleted before SavePng uses it, and it is freed
    // whether or not saving worked.
    SelectObject(dc, old);
    DeleteDC(dc);
    const bool saved = win32::SavePng(bmp, path);
    DeleteObject(bmp);
    return saved;
}

}  // namespace

void ProcessEvents() {
    MSG msg;
    // What is queued now, bounded so that a fast timer cannot keep it going.
    for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) {
            // WM_QUIT is posted again so the program's outer loop still sees it and exits.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        win32::DispatchOne(msg);
    }
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    const ULONGLONG start = GetTickCount64();
    while (!done()) {
        // done is checked once more after the timeout, so a condition met on the last pass still
        // counts.
        if (GetTickCount64() - start > ULONGLONG(timeoutMs)) return done();
        // Sleeps up to 10 ms or until input arrives; MWMO_INPUTAVAILABLE also wakes it for input
        // already in the queue.
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        ProcessEvents();
    }
    return true;
}

bool ShowAndActivate(CustomWindow& window) {
    HWND h = window.impl()->hwnd;
    // A custom window may be a child, so its top-level ancestor is the one activated.
    return h && Activate(GetAncestor(h, GA_ROOT));
}

bool ShowAndActivate(Dialog& dialog) { return dialog.impl()->hwnd && Activate(dialog.impl()->hwnd); }

void ResizeClient(CustomWindow& window, Size clientSize) {
    auto* impl = window.impl();
    if (!impl->hwnd) return;
    RECT wr{}, cr{};
    GetWindowRect(impl->hwnd, &wr);
    GetClientRect(impl->hwnd, &cr);
    // The client rectangle starts at 0,0, so cr.right is the client width. Window 816 wide with a
    // client of 800 means 16 of frame, so a client of 640 needs 656.
    const int w = (wr.right - wr.left) + clientSize.width - cr.right;
    const int h = (wr.bottom - wr.top) + clientSize.height - cr.bottom;
    SetWindowPos(impl->hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Resync after the move, so the window's stored client size matches the new one.
    impl->Resync();
}

void TakeFocusAway(CustomWindow& window) {
    if (window.impl()->hwnd && GetFocus() == window.impl()->hwnd) SetFocus(nullptr);
}

void SendKey(CustomWindow& window, Key key, Modifiers modifiers, char32_t text) {
    HWND h = window.impl()->hwnd;
    if (!h) return;
    // The key's own press is in the state it reports.
    if (key == Key::Shift) modifiers |= ModShift;
    if (key == Key::Control) modifiers |= ModCtrl;
    Injected scope(window, modifiers);
    char32_t ch = text;
    if (!ch && (modifiers & ModCtrl)) {
        // With Ctrl and no text, a letter gets its control character, as the keyboard would
        // deliver it: Ctrl+A is 1 and Ctrl+C is 3.
        if (auto k = uint32_t(key); k >= 'A' && k <= 'Z') ch = char32_t(k - 'A' + 1);
    }
    KeyTo(h, UINT(key), ch);
}

void TypeText(CustomWindow& window, std::u32string_view text) {
    HWND h = window.impl()->hwnd;
    if (!h) return;
    for (char32_t ch : text) {
        // Each character gets its own scope; upper-case letters report Shift held.
        Injected scope(window, (ch >= 'A' && ch <= 'Z') ? ModShift : ModNone);
        KeyTo(h, VkOfChar(ch), ch);
    }
}

void SendMouse(CustomWindow& window, MouseAction action, Point point, MouseButton button, Modifiers modifiers) {
    HWND h = window.impl()->hwnd;
    if (!h) return;
    Injected scope(window, modifiers);
    // The held bit goes with press, double-click and move, but not release, when the button is
    // already up.
    const WPARAM held = button == MouseButton::Left ? MK_LBUTTON : button == MouseButton::Right ? MK_RBUTTON : MK_MBUTTON;
    const WPARAM keys = MouseKeys(modifiers);
    const LPARAM at = PointParam(point);
    const bool left = button == MouseButton::Left, right = button == MouseButton::Right;
    switch (action) {
        case MouseAction::Press:
            SendMessageW(h, left ? WM_LBUTTONDOWN : right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN, keys | held, at);
            // A right press also asks for the context menu at the screen position, as the system
            // follows a right click.
            if (right) {
                POINT screen{point.x, point.y};
                ClientToScreen(h, &screen);
                SendMessageW(h, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(screen.x, screen.y));
            }
            break;
        case MouseAction::Release:
            SendMessageW(h, left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : WM_MBUTTONUP, keys, at);
            break;
        case MouseAction::DoubleClick:
            SendMessageW(h, left ? WM_LBUTTONDBLCLK : right ? WM_RBUTTONDBLCLK : WM_MBUTTONDBLCLK, keys | held, at);
            break;
        case MouseAction::Move:
            SendMessageW(h, WM_MOUSEMOVE, keys | held, at);
            break;
    }
}

void SendWheel(CustomWindow& window, int delta, Point point) {
    HWND h = window.impl()->hwnd;
    if (!h) return;
    Injected scope(window, ModNone);
    POINT screen{point.x, point.y};
    ClientToScreen(h, &screen);
    // The message carries 16 bits: a larger turn comes as several, as the
    // system sends it, in whole notches while more than one message is needed.
    constexpr int kMost = 273 * WHEEL_DELTA;
    // The loop stops if handling a message destroyed the window or replaced its handle.
    while (delta != 0 && h == window.impl()->hwnd) {
        const int part = std::clamp(delta, -kMost, kMost);
        SendMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, uint16_t(int16_t(part))), MAKELPARAM(screen.x, screen.y));
        delta -= part;
    }
}

bool IsTimerActive(CustomWindow& window, uint32_t id) { return window.impl()->timers.count(id) > 0; }

bool FireTimer(CustomWindow& window, uint32_t id) {
    auto* impl = window.impl();
    // Only timers the window registered fire, and their message arrives synchronously, not when
    // the system timer elapses.
    if (!impl->hwnd || !impl->timers.count(id)) return false;
    SendMessageW(impl->hwnd, WM_TIMER, WPARAM(id), 0);
    return true;
}

// The system's caret blinks at the rate the user set, which a test does not
// change; screenshots draw the caret themselves, steadily.
void SetCaretBlinking(bool blinking) { win32::CaretBlinking() = blinking; }

ScrollBarState ScrollBarOf(CustomWindow& window, ScrollBar bar) {
    auto* impl = window.impl();
    ScrollBarState s;
    // These values come from the window's own records, not from the system's scroll bar.
    s.visible = impl->BarOf(bar).shown;
    s.enabled = impl->BarEnabled(bar);
    s.info = impl->BarOf(bar).info;
    return s;
}

void ClickScrollBar(CustomWindow& window, ScrollBar bar, ScrollCode code) {
    auto* impl = window.impl();
    if (!impl->hwnd || !impl->BarEnabled(bar)) return;
    WORD sb = 0;
    switch (code) {
        case ScrollCode::LineUp: sb = SB_LINEUP; break;
        case ScrollCode::LineDown: sb = SB_LINEDOWN; break;
        case ScrollCode::PageUp: sb = SB_PAGEUP; break;
        case ScrollCode::PageDown: sb = SB_PAGEDOWN; break;
        case ScrollCode::Top: sb = SB_TOP; break;
        case ScrollCode::Bottom: sb = SB_BOTTOM; break;
        // Any other code is ignored and sends nothing.
        default: return;
    }
    Injected scope(window, ModNone);
    SendMessageW(impl->hwnd, bar == ScrollBar::Vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(sb, 0), 0);
}

void DragScrollThumb(CustomWindow& window, ScrollBar bar, int pos) {
    auto* impl = window.impl();
    if (!impl->hwnd || !impl->BarEnabled(bar)) return;
    Injected scope(window, ModNone);
    const UINT msg = bar == ScrollBar::Vertical ? WM_VSCROLL : WM_HSCROLL;
    auto& b = impl->BarOf(bar);
    // tracking and trackPos are set first, so the handler reads the full position. The message's
    // 16-bit field holds only its low bits.
    b.tracking = true;
    b.trackPos = pos;
    SendMessageW(impl->hwnd, msg, MAKEWPARAM(SB_THUMBTRACK, uint16_t(pos)), 0);
    // Each step checks the handle again, since the previous message may have closed the window.
    if (impl->hwnd) SendMessageW(impl->hwnd, msg, MAKEWPARAM(SB_THUMBPOSITION, uint16_t(pos)), 0);
    if (impl->hwnd) SendMessageW(impl->hwnd, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

void RenderOffscreen(CustomWindow& window) {
    auto* impl = window.impl();
    RECT all{0, 0, impl->client.width, impl->client.height};
    // Paints the whole client area into the window's off-screen surface, without going through the
    // system's paint cycle.
    impl->RenderInto(all);
}

bool CaptureToPng(CustomWindow& window, const std::string& path) { return Capture(window.impl()->hwnd, path); }

bool CaptureToPng(Dialog& dialog, const std::string& path) { return Capture(dialog.impl()->hwnd, path); }

void Click(Dialog& dialog, int id) {
    HWND b = ControlWindow(dialog, id);
    const auto* c = dialog.impl()->Find(id);
    // c is not null here: ControlWindow found the same control. Disabled or hidden controls, like
    // ids that don't exist, get no click.
    if (!b || !IsWindowEnabled(b) || !(GetWindowLongW(b, GWL_STYLE) & WS_VISIBLE)) return;
    const ControlKind k = c->tmpl.kind;
    if (k != ControlKind::PushButton && k != ControlKind::DefPushButton && k != ControlKind::CheckBox &&
        k != ControlKind::RadioButton)
        return;
    // BM_CLICK runs the control's own click, so check and radio buttons change state and the
    // dialog gets its notification.
    SendMessageW(b, BM_CLICK, 0, 0);
}

void ChooseComboEntry(Dialog& dialog, int id, int index) {
    HWND cb = ControlWindow(dialog, id);
    if (!cb || !IsWindowEnabled(cb) || index < 0 || index >= dialog.ComboGetCount(id)) return;
    SendMessageW(cb, CB_SETCURSEL, WPARAM(index), 0);
    // CB_SETCURSEL does not notify the parent, so the change notice a user's choice would send is
    // sent explicitly.
    SendMessageW(dialog.impl()->hwnd, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(cb));
}

void OpenDropDown(Dialog& dialog, int id) {
    HWND cb = ControlWindow(dialog, id);
    if (!cb || !IsWindowEnabled(cb)) return;
    SendMessageW(cb, CB_SHOWDROPDOWN, TRUE, 0);
    // Opening and closing at once runs the combo's and dialog's handling of a drop-down without
    // leaving the list open.
    SendMessageW(cb, CB_SHOWDROPDOWN, FALSE, 0);
}

bool CaptureDropDownToPng(Dialog& dialog, int id, const std::string& path) {
    HWND cb = ControlWindow(dialog, id);
    if (!cb || !IsWindowEnabled(cb)) return false;
    SendMessageW(cb, CB_SHOWDROPDOWN, TRUE, 0);
    ProcessEvents();
    COMBOBOXINFO info{sizeof(info)};
    // The drop-down list is its own top-level window, found through the combo's info. It is closed
    // again whether or not capturing worked.
    const bool saved = GetComboBoxInfo(cb, &info) && Capture(info.hwndList, path);
    SendMessageW(cb, CB_SHOWDROPDOWN, FALSE, 0);
    return saved;
}

void TypeInto(Dialog& dialog, int id, std::u32string_view text) {
    HWND w = ControlWindow(dialog, id);
    if (!w || !IsWindowEnabled(w)) return;
    SetFocus(w);
    // Dialog controls have no Injected scope; modifiers come from the real keyboard state.
    for (char32_t ch : text) KeyTo(w, VkOfChar(ch), ch);
}

// As Windows delivers a choice made with the mouse or the keyboard: an item of
// the system menu itself comes as WM_SYSCOMMAND, an item of one of its
// submenus (the languages) as WM_COMMAND from a menu.
void ChooseMenuItem(Dialog& dialog, int id) {
    if (!IsMenuItemEnabled(dialog, id)) return;
    HMENU system = dialog.impl()->SystemMenu();
    bool topLevel = false;
    // An id found directly in the system menu is a top-level item; anything else is taken to be in
    // a submenu.
    for (int i = 0, n = GetMenuItemCount(system); i < n; ++i) topLevel = topLevel || GetMenuItemID(system, i) == UINT(id);
    SendMessageW(dialog.impl()->hwnd, topLevel ? WM_SYSCOMMAND : WM_COMMAND, WPARAM(id), 0);
}

void PressEscape(Dialog& dialog) {
    HWND dlg = dialog.impl()->hwnd;
    if (!dlg) return;
    HWND target = GetFocus();
    // Keys go to the focused control only when it belongs to this dialog; otherwise to the dialog
    // itself.
    if (!target || GetAncestor(target, GA_ROOT) != dlg) target = dlg;
    // Posted: it goes through the dialog's loop and its dialog manager.
    PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageW(target, WM_KEYUP, VK_ESCAPE, LPARAM(0xC0000001));
}

void CloseWindow(Dialog& dialog) {
    // SC_CLOSE acts as the close button on the title bar does, so the dialog's own close handling
    // runs.
    if (dialog.impl()->hwnd) SendMessageW(dialog.impl()->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

Rect ControlRect(const Dialog& dialog, int id) {
    HWND w = ControlWindow(dialog, id);
    if (!w) return {};
    RECT r{};
    GetWindowRect(w, &r);
    // The two POINTs of the RECT are mapped from screen coordinates to the dialog's client
    // coordinates.
    MapWindowPoints(nullptr, dialog.impl()->hwnd, reinterpret_cast<POINT*>(&r), 2);
    return win32::FromRECT(r);
}

bool IsResizable(const Dialog& dialog) {
    return (GetWindowLongPtrW(dialog.impl()->hwnd, GWL_STYLE) & WS_THICKFRAME) != 0;
}

bool IsMenuItemEnabled(const Dialog& dialog, int id) {
    // Only ids the dialog registered as menu items count. GetMenuState returns -1 for an id the
    // menu lacks.
    if (!dialog.impl()->menuItems.count(id)) return false;
    const UINT state = GetMenuState(dialog.impl()->SystemMenu(), UINT(id), MF_BYCOMMAND);
    return state != UINT(-1) && !(state & (MF_DISABLED | MF_GRAYED));
}

namespace {

std::u16string ClassOf(HWND h) {
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    return win32::U16(cls);
}

// The system's message box of this thread that is up, if one is. Its loop may
// not have shown it yet (it does when its queue first runs empty, which a
// caller that keeps posting to itself would put off forever): it is up once
// it exists, and takes keys from then on.
HWND BoxUp() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM p) -> BOOL {
            // A message box is a window of the dialog class with a child of this id, the one whose
            // text is read as the message. Returning FALSE stops at the first one found.
            if (ClassOf(h) == u"#32770" && GetDlgItem(h, 0xFFFF)) {
                *reinterpret_cast<HWND*>(p) = h;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<HWND> ButtonsOf(HWND box) {
    std::vector<HWND> buttons;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (IsWindowVisible(c) && ClassOf(c) == u"Button") buttons.push_back(c);
    // Sorted by left edge, so the order is the one on screen, left to right.
    std::sort(buttons.begin(), buttons.end(), [](HWND a, HWND b) {
        RECT ra{}, rb{};
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.left < rb.left;
    });
    return buttons;
}

// The button that has the focus, or the default one when no button has it.
HWND FocusedButton(HWND box) {
    HWND f = GetFocus();
    if (f && GetParent(f) == box && ClassOf(f) == u"Button") return f;
    const LRESULT def = SendMessageW(box, DM_GETDEFID, 0, 0);
    // DM_GETDEFID puts DC_HASDEFID in the high word when a default button exists, with its id in
    // the low word.
    if (HIWORD(def) == DC_HASDEFID) return GetDlgItem(box, LOWORD(def));
    for (HWND b : ButtonsOf(box))
        if (GetWindowLongW(b, GWL_STYLE) & BS_DEFPUSHBUTTON) return b;
    return nullptr;
}

}  // namespace

std::optional<MessageBoxState> ShownMessageBox() {
    HWND box = BoxUp();
    if (!box) return std::nullopt;
    MessageBoxState state;
    state.text = win32::WindowText(GetDlgItem(box, 0xFFFF));
    for (HWND b : ButtonsOf(box)) state.buttons.push_back(win32::WindowText(b));
    // focused stays empty when no button has the focus and none is the default.
    if (HWND f = FocusedButton(box)) state.focused = win32::WindowText(f);
    return state;
}

void PressKeyOnMessageBox(Key key) {
    HWND box = BoxUp();
    if (!box) return;
    HWND target = FocusedButton(box);
    // With no focused or default button, the keys go to the box itself.
    if (!target) target = box;
    // Posted: the box's own loop and dialog manager take them, as from a keyboard.
    PostMessageW(target, WM_KEYDOWN, WPARAM(key), 1);
    // A Space press on a button also gets its character message, as from a real keyboard.
    if (key == Key::Space) PostMessageW(target, WM_CHAR, L' ', 1);
    PostMessageW(target, WM_KEYUP, WPARAM(key), LPARAM(0xC0000001));
}

}  // namespace ui::test
