/*
 * Builds a dialog from its template as a top-level window of its own class, with one child control
 * for each template entry, sized from dialog units measured in the system UI font. DialogWndProc
 * ties the window to its Impl, which turns window messages into the owner's commands: Command
 * narrows control notifications to those a program handles, and every way of closing goes through
 * the cancel command. The Dialog methods find controls by id through Impl::Find, which sees only
 * controls whose window exists, and act on them; drop-down lists keep a list of details, one per
 * entry, which their owner-drawn list shows. Teardown, called from Destroy or the destructor,
 * frees everything and expires the alive token that posted closes check.
 */
#include "platform/ui/win32/win32_common.h"

#include <algorithm>

#include "platform/ui/custom_window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit_text.h"
#include "platform/ui/font.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/win32/dialog_impl.h"
#include "platform/ui/win32/image_win32.h"
#include "platform/ui/win32/window_impl.h"

namespace ui {
namespace {

constexpr wchar_t kDialogClass[] = L"KelpieDialog";
constexpr UINT_PTR kFilterSubclass = 1;

LRESULT CALLBACK DialogWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        // The Impl arrives as the creation parameter that Build passes to CreateWindowExW.
        auto* impl = static_cast<Dialog::Impl*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        impl->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl));
    }
    auto* impl = reinterpret_cast<Dialog::Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!impl) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        // The window leaves the dialog set before it goes, so DispatchOne never tests a handle
        // that is gone.
        win32::RemoveDialogWindow(hwnd);
        impl->hwnd = nullptr;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    return impl->Handle(msg, wp, lp);
}

void RegisterDialogClass() {
    static const bool done = [] {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.lpfnWndProc = DialogWndProc;
        wc.hInstance = win32::Module();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // A class brush names a system colour as that colour's index plus one.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kDialogClass;
        // The extra window bytes a dialog window needs, since IsDialogMessageW works on this
        // window.
        wc.cbWndExtra = DLGWINDOWEXTRA;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)done;
}

// Typed characters the filter refuses never reach the edit.
LRESULT CALLBACK FilterProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    if (msg == WM_CHAR) {
        // data is the Control that BuildControl passed to SetWindowSubclass; that Control must
        // stay at the same address for as long as the edit lives.
        auto* c = reinterpret_cast<Dialog::Impl::Control*>(data);
        if (c->filter && !c->filter(char32_t(wp))) return 0;
    }
    // The subclass is removed as the edit goes away, so it never outlives the window.
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, FilterProc, kFilterSubclass);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// Multi-line edits hold "\r\n" breaks, whatever breaks the caller wrote.
std::u16string EditText(const Dialog::Impl::Control& c, const std::u16string& text) {
    return (c.tmpl.style & StyleMultiLine) ? FromDisplayText(ToDisplayText(text)) : text;
}

bool Is(const Dialog::Impl::Control* c, ControlKind kind) { return c && c->tmpl.kind == kind; }

// A box's caption may need more room than the template gave it (the fonts
// differ from the ones the templates were drawn for): widen it rather than
// cut the text off.
void FitButtonText(const Dialog::Impl::Control& c) {
    if (c.tmpl.kind != ControlKind::CheckBox && c.tmpl.kind != ControlKind::RadioButton) return;
    const std::u16string text = win32::WindowText(c.hwnd);
    HDC dc = GetDC(c.hwnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(c.hwnd, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, win32::W(text), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(c.hwnd, dc);
    // The wanted width is the text width plus the check glyph and 8 pixels of gap: text 100 wide
    // with a 13-pixel glyph gives 121.
    const int wanted = size.cx + GetSystemMetrics(SM_CXMENUCHECK) + 8;
    RECT r{};
    GetWindowRect(c.hwnd, &r);
    // The control is only ever widened; its height and position stay as they are.
    if (wanted > r.right - r.left)
        SetWindowPos(c.hwnd, nullptr, 0, 0, wanted, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool IsButton(const Dialog::Impl::Control* c) {
    return c && (c->tmpl.kind == ControlKind::PushButton || c->tmpl.kind == ControlKind::DefPushButton ||
                 c->tmpl.kind == ControlKind::CheckBox || c->tmpl.kind == ControlKind::RadioButton);
}

}  // namespace

Dialog::Impl::Control* Dialog::Impl::Find(int id) {
    // A control whose window was never made counts as absent, so every method that looks one up
    // ignores it.
    for (auto& c : controls)
        if (c.tmpl.id == id && c.hwnd) return &c;
    return nullptr;
}

// Runs the same search through a non-const this; nothing is changed.
const Dialog::Impl::Control* Dialog::Impl::Find(int id) const { return const_cast<Impl*>(this)->Find(id); }

Dialog::Impl::Control* Dialog::Impl::FindByWindow(HWND w) {
    for (auto& c : controls)
        if (c.hwnd == w) return &c;
    return nullptr;
}

void Dialog::Impl::CloseRequested() {
    // With the cancel button disabled, closing does nothing either.
    if (const Control* c = Find(IDCANCEL); c && !IsWindowEnabled(c->hwnd)) return;
    owner.SendCommand(IDCANCEL, BN_CLICKED);
}

bool Dialog::Impl::Build(HWND ownerHwnd) {
    RegisterDialogClass();
    const auto& t = owner.Template();
    const FontMetrics m = MeasureFont(SystemUiFont());
    // Dialog units are converted through the font's average width and height, so the whole dialog
    // scales with the font.
    base = {m.averageWidth, m.height};
    font = win32::FontHandle(SystemUiFont());
    ownerWindow = ownerHwnd;

    // No WS_CLIPCHILDREN: group boxes and empty pictures show the dialog through them.
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    if (t.style & DialogSizable) style |= WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    // A dialog with no owner gets its own taskbar button.
    if (!ownerHwnd) exStyle |= WS_EX_APPWINDOW;
    const Rect client = DluRectToPixels(0, 0, t.width, t.height, base);
    RECT r{0, 0, client.Width(), client.Height()};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    // Centred over the owner, or on the screen's work area.
    RECT around{};
    if (!ownerHwnd || !GetWindowRect(ownerHwnd, &around)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Centred over the area: an area 0..1000 wide and a dialog 400 wide give x 300; a dialog wider
    // than the area is placed at 0 rather than off the left edge.
    const int x = std::max(0L, around.left + (around.right - around.left - w) / 2);
    const int y = std::max(0L, around.top + (around.bottom - around.top - h) / 2);
    if (!CreateWindowExW(exStyle, kDialogClass, win32::W(t.title), style, x, y, w, h, ownerHwnd, nullptr,
                         win32::Module(), this))
        return false;
    // From here on, DispatchOne gives this window dialog keyboard handling.
    win32::AddDialogWindow(hwnd);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    controls.clear();
    // Groups are numbered by StyleGroup runs: the first control is in group 0 and each later
    // StyleGroup control opens the next group; radio buttons that share a number exclude each
    // other in Command.
    int group = 0;
    for (size_t i = 0; i < t.controls.size(); ++i) {
        if (i > 0 && (t.controls[i].style & StyleGroup)) ++group;
        controls.push_back(Control{t.controls[i], nullptr, group, {}, {}, nullptr});
    }
    // Controls are built only once the vector is complete, because each edit's subclass keeps its
    // Control's address, so the vector must not grow afterwards.
    for (auto& c : controls) BuildControl(c);
    // Frames stay behind what they frame.
    for (auto& c : controls)
        if (c.tmpl.kind == ControlKind::GroupBox)
            SetWindowPos(c.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

namespace {

// A control whose text has Chinese its font cannot draw takes a face that
// can, at the same size: Chinese never shows as boxes where the system's
// font linking is missing. (The drop-down lists draw their entries themselves.)
void FitFontToText(HWND control, ControlKind kind, const std::u16string& text) {
    // Lists draw their text in WM_DRAWITEM, and the other kinds here show no text.
    if (kind == ControlKind::DropDownList || kind == ControlKind::Picture || kind == ControlKind::ProgressBar ||
        kind == ControlKind::Custom)
        return;
    const HFONT current = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    const HFONT fitting = win32::FontDrawing(current, text);
    // The font is replaced, and the control repainted, only when FontDrawing returns a different
    // font for this text.
    if (fitting != current) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fitting), TRUE);
}

}  // namespace

void Dialog::Impl::BuildControl(Control& c) {
    const ControlTemplate& t = c.tmpl;
    const wchar_t* cls = WC_BUTTONW;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    std::u16string text = t.text;
    switch (t.kind) {
        case ControlKind::PushButton: style |= BS_PUSHBUTTON; break;
        case ControlKind::DefPushButton: style |= BS_DEFPUSHBUTTON; break;
        case ControlKind::CheckBox: style |= BS_AUTOCHECKBOX; break;
        case ControlKind::RadioButton: style |= BS_RADIOBUTTON | WS_TABSTOP; break;  // the group is ours: see Command
        case ControlKind::GroupBox: style |= BS_GROUPBOX; break;
        case ControlKind::DropDownList:
            cls = WC_COMBOBOXW;
            style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL;
            // A list's template text is not an entry, so the box starts empty.
            text.clear();
            break;
        case ControlKind::Edit:
            cls = WC_EDITW;
            if (t.style & StyleMultiLine) {
                style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
                if (t.style & StyleVScroll) style |= WS_VSCROLL;
                if (t.style & StyleHScroll) style |= WS_HSCROLL;
            }
            // A horizontal bar also makes the text scroll sideways as it is typed.
            if (t.style & (StyleAutoHScroll | StyleHScroll)) style |= ES_AUTOHSCROLL;
            if (t.style & StyleReadOnly) style |= ES_READONLY;
            if (t.style & StyleBorder) exStyle |= WS_EX_CLIENTEDGE;
            text = EditText(c, t.text);
            break;
        case ControlKind::StaticText:
            cls = WC_STATICW;
            // SS_NOPREFIX shows & as itself rather than as a mnemonic underline.
            style |= SS_NOPREFIX | ((t.style & StyleRight) ? SS_RIGHT : (t.style & StyleCenter) ? SS_CENTER : SS_LEFT);
            break;
        case ControlKind::Picture:
            cls = WC_STATICW;
            style |= SS_BITMAP | SS_CENTERIMAGE;
            text.clear();
            break;
        case ControlKind::ProgressBar:
            cls = PROGRESS_CLASSW;
            text.clear();
            break;
        case ControlKind::Custom:
            cls = WC_STATICW;
            text.clear();
            break;
    }
    // Text, frames, pictures and progress bars never take the focus, whatever their template says.
    const bool tabStop = t.kind != ControlKind::StaticText && t.kind != ControlKind::GroupBox &&
                         t.kind != ControlKind::Picture && t.kind != ControlKind::ProgressBar;
    if (tabStop && (t.style & StyleTabStop)) style |= WS_TABSTOP;
    // The first control always starts a group, for the grouping that arrow keys and Tab follow.
    if (&c == &controls.front() || (t.style & StyleGroup)) style |= WS_GROUP;
    if (!(t.style & StyleHidden)) style |= WS_VISIBLE;
    if (t.style & StyleDisabled) style |= WS_DISABLED;
    const Rect r = DluRectToPixels(t.x, t.y, t.width, t.height, base);
    // The id goes in the menu argument, so WM_COMMAND from this control carries it.
    c.hwnd = CreateWindowExW(exStyle, cls, win32::W(text), style, r.left, r.top, r.Width(), r.Height(), hwnd,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(t.id)), win32::Module(), nullptr);
    if (!c.hwnd) return;
    SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    FitFontToText(c.hwnd, t.kind, text);
    // The range is 0 to 100, the same range ProgressSetPos clamps to.
    if (t.kind == ControlKind::ProgressBar) SendMessageW(c.hwnd, PBM_SETRANGE32, 0, 100);
    // A limit of 0 raises a multi-line edit's text limit to the maximum.
    if (t.kind == ControlKind::Edit && (t.style & StyleMultiLine)) SendMessageW(c.hwnd, EM_SETLIMITTEXT, 0, 0);
    // Every edit gets the filter hook, even before a filter is set, so EditSetCharFilter only has
    // to store one.
    if (t.kind == ControlKind::Edit) SetWindowSubclass(c.hwnd, FilterProc, kFilterSubclass, reinterpret_cast<DWORD_PTR>(&c));
    FitButtonText(c);
}

void Dialog::Impl::Teardown() {
    // Resetting alive expires every token handed out, so posted closes and AliveToken holders see
    // that the dialog has gone.
    alive.reset();
    if (hwnd) {
        // A modal dialog torn down while its owner is still disabled gives the owner its input
        // back before the window goes.
        if (modal && ownerWindow) EnableWindow(ownerWindow, TRUE);
        DestroyWindow(hwnd);
    }
    hwnd = nullptr;
    // Pictures set through PictureSetImage are ours to free; the controls themselves went with the
    // dialog window.
    for (auto& c : controls)
        if (c.picture) DeleteObject(c.picture);
    controls.clear();
    popups.clear();
    menuItems.clear();
    menuChecks.clear();
    // Popup handles count down from -1, so they never meet 0, which stands for the system menu.
    nextPopup = -1;
    if (icon) DestroyIcon(icon);
    icon = nullptr;
    savedFocus = nullptr;
}

HMENU Dialog::Impl::PopupOf(int popup) {
    if (popup == 0) return SystemMenu();
    auto it = popups.find(popup);
    return it == popups.end() ? nullptr : it->second;
}

void Dialog::Impl::Command(int id, uint16_t code, HWND from) {
    // Notifications from a control carry its window; menu and accelerator commands carry only the
    // id.
    Control* c = from ? FindByWindow(from) : Find(id);
    // Cancel is handled before the control lookup, so Esc and the close box reach CloseRequested
    // even with no Cancel control.
    if (id == IDCANCEL && code == BN_CLICKED) {
        CloseRequested();
        return;
    }
    if (!c) return;
    switch (c->tmpl.kind) {
        case ControlKind::RadioButton:
            if (code != BN_CLICKED) return;
            // Radio buttons are plain BS_RADIOBUTTON, so the group is kept here: clicking the
            // second of three buttons in a group unchecks the other two and checks it.
            for (auto& other : controls)
                if (other.group == c->group && other.tmpl.kind == ControlKind::RadioButton && other.hwnd != c->hwnd)
                    SendMessageW(other.hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
            SendMessageW(c->hwnd, BM_SETCHECK, BST_CHECKED, 0);
            break;
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
        case ControlKind::CheckBox:
            if (code != BN_CLICKED) return;
            break;
        case ControlKind::DropDownList:
            if (code == CBN_DROPDOWN) {
                // Wide enough for each entry and what it is, not only for the box.
                owner.SendCommand(id, code);
                HDC dc = GetDC(c->hwnd);
                HGDIOBJ old = SelectObject(dc, font);
                int widest = 0;
                const int n = int(SendMessageW(c->hwnd, CB_GETCOUNT, 0, 0));
                for (int i = 0; i < n; ++i) {
                    std::u16string s = owner.ComboGetText(id, i);
                    // Measured as the entry, four spaces, then the detail, the same text
                    // WM_DRAWITEM draws in the open list.
                    if (i < int(c->details.size()) && !c->details[size_t(i)].empty()) s += u"    " + c->details[size_t(i)];
                    SIZE size{};
                    GetTextExtentPoint32W(dc, win32::W(s), int(s.size()), &size);
                    widest = std::max(widest, int(size.cx));
                }
                SelectObject(dc, old);
                ReleaseDC(c->hwnd, dc);
                // The widest text plus room for the scroll bar and a 12-pixel margin.
                SendMessageW(c->hwnd, CB_SETDROPPEDWIDTH, WPARAM(widest + GetSystemMetrics(SM_CXVSCROLL) + 12), 0);
                return;
            }
            if (code != CBN_SELCHANGE) return;
            break;
        case ControlKind::Edit:
            // quiet is raised around text the program sets itself, so only changes the user makes
            // reach the owner as EN_CHANGE.
            if (code != EN_CHANGE || quiet > 0) return;
            break;
        default:
            return;
    }
    owner.SendCommand(id, code);
}

LRESULT Dialog::Impl::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND:
            // An item of a submenu of the system menu (the languages) comes
            // as a menu's command, not as a system command.
            if (lp == 0 && HIWORD(wp) == 0 && menuItems.count(LOWORD(wp))) {
                owner.OnSysCommand(LOWORD(wp));
                return 0;
            }
            Command(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
            return 0;
        case WM_SYSCOMMAND: {
            const int id = int(wp);
            // The system uses the low four bits of a system command, so an id matches either as
            // sent or masked: 0xF061 matches an item of 0xF060.
            if (menuItems.count(id) || menuItems.count(int(wp & 0xFFF0))) {
                owner.OnSysCommand(menuItems.count(id) ? id : int(wp & 0xFFF0));
                return 0;
            }
            // Other system commands get the default handling; the close command becomes the
            // WM_CLOSE below.
            break;
        }
        case WM_CLOSE: {
            // The dialog decides through its cancel command, after this message.
            std::weak_ptr<char> guard = alive;
            Impl* self = this;
            // The weak token expires in Teardown, so a close posted just before the dialog was
            // torn down does nothing instead of using a freed Impl.
            PostToUiThread([guard, self] {
                if (!guard.expired()) self->CloseRequested();
            });
            return 0;
        }
        case DM_GETDEFID:
            // Tells the dialog manager which button Enter presses.
            for (const auto& c : controls)
                if (c.tmpl.kind == ControlKind::DefPushButton && c.hwnd) return MAKELRESULT(c.tmpl.id, DC_HASDEFID);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND f = GetFocus();
                // The focused child is remembered on deactivation and given back on activation, or
                // else the first tab stop gets the focus; returning 0 keeps the default handling
                // from moving the focus elsewhere.
                if (f && IsChild(hwnd, f)) savedFocus = f;
            } else if (savedFocus && IsWindow(savedFocus) && IsChild(hwnd, savedFocus)) {
                SetFocus(savedFocus);
                return 0;
            } else if (HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE)) {
                SetFocus(first);
                return 0;
            }
            break;
        case WM_MEASUREITEM: {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            if (mi->CtlType == ODT_COMBOBOX) {
                // Each list row is the system font's height plus 2 pixels.
                mi->itemHeight = UINT(MeasureFont(SystemUiFont()).height + 2);
                return TRUE;
            }
            break;
        }
        case WM_DRAWITEM: {
            auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            if (di->CtlType != ODT_COMBOBOX) break;
            Control* c = FindByWindow(di->hwndItem);
            const bool selected = di->itemState & ODS_SELECTED;
            SetBkColor(di->hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
            SetTextColor(di->hDC, GetSysColor((di->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                              : selected                    ? COLOR_HIGHLIGHTTEXT
                                                                            : COLOR_WINDOWTEXT));
            // Opaque output with no text fills the row with the background colour set above.
            ExtTextOutW(di->hDC, 0, 0, ETO_OPAQUE, &di->rcItem, nullptr, 0, nullptr);
            // itemID is -1 for an empty list or no selection; then only the background and the
            // focus rectangle are drawn.
            if (int(di->itemID) >= 0 && c) {
                std::u16string s = owner.ComboGetText(c->tmpl.id, int(di->itemID));
                // The open list shows what each entry is; the closed box the entry alone.
                const bool inList = !(di->itemState & ODS_COMBOBOXEDIT);
                if (inList && di->itemID < c->details.size() && !c->details[di->itemID].empty())
                    s += u"    " + c->details[di->itemID];
                RECT r = di->rcItem;
                r.left += 2;
                // A Chinese entry takes a face that has its characters, as the other
                // controls' texts do: without font links the control's face shows boxes.
                const HFONT current = reinterpret_cast<HFONT>(SendMessageW(di->hwndItem, WM_GETFONT, 0, 0));
                const HFONT fitting = win32::FontDrawing(current, s);
                // When FontDrawing gives no font, the DC's current font is used.
                const HGDIOBJ old = fitting ? SelectObject(di->hDC, fitting) : nullptr;
                DrawTextW(di->hDC, win32::W(s), int(s.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
                if (old) SelectObject(di->hDC, old);
            }
            if (di->itemState & ODS_FOCUS) DrawFocusRect(di->hDC, &di->rcItem);
            return TRUE;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

Dialog::Dialog(DialogTemplate dialogTemplate, Dialog* parent)
    : template_(std::move(dialogTemplate)), parent_(parent), impl_(std::make_unique<Impl>(*this)) {}

Dialog::~Dialog() { impl_->Teardown(); }

bool Dialog::CreateWindowAndInit(bool modal) {
    if (impl_->hwnd) return false;
    // The owner is the parent dialog's window if it exists; otherwise a modal dialog takes the
    // active window, which it will disable, and a modeless dialog has no owner.
    HWND ownerHwnd = parent_ && parent_->impl_->hwnd ? parent_->impl_->hwnd : (modal ? GetActiveWindow() : nullptr);
    impl_->modal = modal;
    // A fresh token, since Teardown expired the previous one.
    impl_->alive = std::make_shared<char>(0);
    result_ = 0;
    if (!impl_->Build(ownerHwnd)) return false;
    // OnInitDialog runs once every control is built, but before the dialog shows.
    OnInitDialog();
    return true;
}

void Dialog::RunModalLoop() {
    if (impl_->ownerWindow) EnableWindow(impl_->ownerWindow, FALSE);
    ShowWindow(impl_->hwnd, SW_SHOW);
    MSG msg;
    // The loop also ends if the window is destroyed while it runs.
    while (!ended_ && impl_->hwnd) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            PostQuitMessage(int(msg.wParam));  // the outer loop ends too
            break;
        }
        win32::DispatchOne(msg);
    }
    // The owner comes back before the dialog goes, so it gets the activation.
    if (impl_->ownerWindow) EnableWindow(impl_->ownerWindow, TRUE);
    if (impl_->hwnd) ShowWindow(impl_->hwnd, SW_HIDE);
}

void Dialog::ShowModeless() { ShowWindow(impl_->hwnd, SW_SHOW); }

std::weak_ptr<char> Dialog::AliveToken() const { return impl_->alive; }

void Dialog::Destroy() { impl_->Teardown(); }

bool Dialog::IsCreated() const { return impl_->hwnd != nullptr; }

bool Dialog::IsModal() const { return impl_->modal; }

void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (!impl_->hwnd) return;
    // ended_ is checked after each message; the posted WM_NULL makes GetMessageW return, so the
    // check runs even when the queue is empty.
    if (impl_->modal) PostMessageW(impl_->hwnd, WM_NULL, 0, 0);  // wakes the loop
    else ShowWindow(impl_->hwnd, SW_HIDE);
}

void Dialog::SetWindowText(const std::u16string& text) {
    template_.title = text;
    if (impl_->hwnd) SetWindowTextW(impl_->hwnd, win32::W(text));
}

bool Dialog::SetWindowIcon(const std::vector<uint8_t>& bytes) {
    win32::Pixels pixels;
    if (!impl_->hwnd || !win32::DecodeImage(bytes, pixels)) return false;
    HICON icon = win32::IconOf(pixels);
    if (!icon) return false;
    // One icon serves both sizes; the old icon is destroyed only once the window holds the new
    // one.
    SendMessageW(impl_->hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(impl_->hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    if (impl_->icon) DestroyIcon(impl_->icon);
    impl_->icon = icon;
    return true;
}

std::u16string Dialog::GetWindowText() const {
    // Before the window is created, the template's title is returned.
    return impl_->hwnd ? win32::WindowText(impl_->hwnd) : template_.title;
}

bool Dialog::HasControl(int id) const { return impl_->Find(id) != nullptr; }

void Dialog::SetDlgItemText(int id, const std::u16string& text) {
    auto* c = impl_->Find(id);
    if (!c) return;
    if (c->tmpl.kind == ControlKind::DropDownList) {
        // For a list, setting the text selects the entry that matches it exactly, case included;
        // no match leaves the selection as it was.
        const int i = ComboFindStringExact(id, text);
        if (i >= 0) SendMessageW(c->hwnd, CB_SETCURSEL, WPARAM(i), 0);
        return;
    }
    FitFontToText(c->hwnd, c->tmpl.kind, text);
    // quiet brackets the change, so the EN_CHANGE it causes is not passed on.
    ++impl_->quiet;
    SetWindowTextW(c->hwnd, win32::W(Is(c, ControlKind::Edit) ? EditText(*c, text) : text));
    --impl_->quiet;
    FitButtonText(*c);
    if (c->tmpl.kind == ControlKind::GroupBox) {
        // A frame is see-through: the dialog paints what a longer old title
        // covered, or pieces of it stay on the frame's line.
        RECT r{};
        GetWindowRect(c->hwnd, &r);
        MapWindowPoints(nullptr, impl_->hwnd, reinterpret_cast<POINT*>(&r), 2);
        RedrawWindow(impl_->hwnd, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
}

std::u16string Dialog::GetDlgItemText(int id) const {
    const auto* c = impl_->Find(id);
    if (!c) return {};
    // A list's text is its selected entry, which is empty when nothing is selected.
    if (c->tmpl.kind == ControlKind::DropDownList) return ComboGetText(id, ComboGetCurSel(id));
    return win32::WindowText(c->hwnd);
}

void Dialog::EnableControl(int id, bool enable) {
    if (auto* c = impl_->Find(id)) EnableWindow(c->hwnd, enable);
}

bool Dialog::IsControlEnabled(int id) const {
    const auto* c = impl_->Find(id);
    return c && IsWindowEnabled(c->hwnd);
}

void Dialog::ShowControl(int id, bool show) {
    // SW_SHOWNA shows the control without activating it, so the focus stays where it is.
    if (auto* c = impl_->Find(id)) ShowWindow(c->hwnd, show ? SW_SHOWNA : SW_HIDE);
}

void Dialog::MoveControl(int id, int x, int y, int width, int height) {
    auto* c = impl_->Find(id);
    if (!c) return;
    const Rect r = DluRectToPixels(x, y, width, height, impl_->base);
    MoveWindow(c->hwnd, r.left, r.top, r.Width(), r.Height(), TRUE);
}

bool Dialog::IsControlVisible(int id) const {
    const auto* c = impl_->Find(id);
    // Reads the control's own WS_VISIBLE bit, which holds even while the dialog itself is hidden.
    return c && (GetWindowLongW(c->hwnd, GWL_STYLE) & WS_VISIBLE);
}

void Dialog::CheckDlgButton(int id, int state) {
    auto* c = impl_->Find(id);
    // Only check boxes and radio buttons respond; the state is sent as given.
    if (Is(c, ControlKind::CheckBox) || Is(c, ControlKind::RadioButton)) SendMessageW(c->hwnd, BM_SETCHECK, WPARAM(state), 0);
}

int Dialog::IsDlgButtonChecked(int id) const {
    const auto* c = impl_->Find(id);
    if (!Is(c, ControlKind::CheckBox) && !Is(c, ControlKind::RadioButton)) return BST_UNCHECKED;
    return int(SendMessageW(c->hwnd, BM_GETCHECK, 0, 0));
}

void Dialog::GotoDlgCtrl(int id) {
    if (auto* c = impl_->Find(id)) SetFocus(c->hwnd);
}

int Dialog::FocusedControl() const {
    HWND f = GetFocus();
    // Walks up from the focused window, which may be a child of a control, to the first ancestor
    // that is one of ours; the result is 0 when the focus is outside the dialog.
    while (f && impl_->hwnd && f != impl_->hwnd) {
        if (const auto* c = impl_->FindByWindow(f)) return c->tmpl.id;
        f = GetAncestor(f, GA_PARENT);
    }
    return 0;
}

namespace {
HWND ComboOf(const Dialog::Impl& impl, int id) {
    const auto* c = impl.Find(id);
    return Is(c, ControlKind::DropDownList) ? c->hwnd : nullptr;
}
}  // namespace

void Dialog::ComboResetContent(int id) {
    if (HWND cb = ComboOf(*impl_, id)) {
        SendMessageW(cb, CB_RESETCONTENT, 0, 0);
        // The details are cleared together with the entries, so the two stay aligned by index.
        impl_->Find(id)->details.clear();
    }
}

int Dialog::ComboAddString(int id, const std::u16string& text) {
    HWND cb = ComboOf(*impl_, id);
    if (!cb) return -1;
    const int i = int(SendMessageW(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::W(text))));
    auto& details = impl_->Find(id)->details;
    // The list has no CBS_SORT, so a new entry goes to the end; details grows to match, and the
    // new entry's detail starts empty.
    if (i >= 0 && size_t(i) >= details.size()) details.resize(size_t(i) + 1);
    // CB_ERR and CB_ERRSPACE are negative, and both come back as -1.
    return i < 0 ? -1 : i;
}

int Dialog::ComboGetCount(int id) const {
    HWND cb = ComboOf(*impl_, id);
    return cb ? int(SendMessageW(cb, CB_GETCOUNT, 0, 0)) : 0;
}

std::u16string Dialog::ComboGetText(int id, int index) const {
    HWND cb = ComboOf(*impl_, id);
    if (!cb || index < 0 || index >= ComboGetCount(id)) return {};
    // The length excludes the terminator, so the buffer adds one for it.
    const int n = int(SendMessageW(cb, CB_GETLBTEXTLEN, WPARAM(index), 0));
    if (n <= 0) return {};
    std::wstring buf(size_t(n) + 1, L'\0');
    SendMessageW(cb, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buf.data()));
    return win32::U16(buf.c_str());
}

int Dialog::ComboGetCurSel(int id) const {
    HWND cb = ComboOf(*impl_, id);
    return cb ? int(SendMessageW(cb, CB_GETCURSEL, 0, 0)) : -1;
}

void Dialog::ComboSetCurSel(int id, int index) {
    // An index out of range clears the selection (-1).
    if (HWND cb = ComboOf(*impl_, id)) SendMessageW(cb, CB_SETCURSEL, WPARAM(index >= 0 && index < ComboGetCount(id) ? index : -1), 0);
}

int Dialog::ComboFindStringExact(int id, const std::u16string& text) const {
    // Case matters, which the list's own search ignores.
    const int n = ComboGetCount(id);
    for (int i = 0; i < n; ++i)
        if (ComboGetText(id, i) == text) return i;
    return -1;
}

void Dialog::ComboSetItemDetail(int id, int index, const std::u16string& detail) {
    if (!ComboOf(*impl_, id) || index < 0 || index >= ComboGetCount(id)) return;
    auto& details = impl_->Find(id)->details;
    // details may be shorter than the list, so it grows here; the index was already checked
    // against the list.
    if (size_t(index) >= details.size()) details.resize(size_t(index) + 1);
    details[size_t(index)] = detail;
}

std::u16string Dialog::ComboGetItemDetail(int id, int index) const {
    const auto* c = impl_->Find(id);
    if (!Is(c, ControlKind::DropDownList) || index < 0 || size_t(index) >= c->details.size()) return {};
    return c->details[size_t(index)];
}

namespace {
HWND EditOf(const Dialog::Impl& impl, int id) {
    const auto* c = impl.Find(id);
    return Is(c, ControlKind::Edit) ? c->hwnd : nullptr;
}
}  // namespace

void Dialog::EditSetSel(int id, int start, int end) {
    if (HWND e = EditOf(*impl_, id)) SendMessageW(e, EM_SETSEL, WPARAM(start), LPARAM(end));
}

std::pair<int, int> Dialog::EditGetSel(int id) const {
    HWND e = EditOf(*impl_, id);
    if (!e) return {0, 0};
    DWORD start = 0, end = 0;
    // EM_GETSEL reports positions in UTF-16 units.
    SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {int(start), int(end)};
}

void Dialog::EditReplaceSel(int id, const std::u16string& text) {
    HWND e = EditOf(*impl_, id);
    if (!e) return;
    // quiet also covers the replacement, which sends EN_CHANGE.
    ++impl_->quiet;
    const std::u16string t = EditText(*impl_->Find(id), text);
    FitFontToText(e, ControlKind::Edit, t);
    SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(win32::W(t)));
    --impl_->quiet;
}

void Dialog::EditScrollCaret(int id) {
    if (HWND e = EditOf(*impl_, id)) SendMessageW(e, EM_SCROLLCARET, 0, 0);
}

void Dialog::EditScrollToBottom(int id) {
    // Sent as a scroll-bar command, so the edit scrolls its last line into view.
    if (HWND e = EditOf(*impl_, id)) SendMessageW(e, WM_VSCROLL, SB_BOTTOM, 0);
}

void Dialog::EditSetCharFilter(int id, std::function<bool(char32_t)> accept) {
    auto* c = impl_->Find(id);
    // The filter takes effect from the next typed character, through FilterProc.
    if (Is(c, ControlKind::Edit)) c->filter = std::move(accept);
}

bool Dialog::PictureSetImage(int id, const std::vector<uint8_t>& bytes) {
    auto* c = impl_->Find(id);
    win32::Pixels pixels;
    if (!Is(c, ControlKind::Picture) || !win32::DecodeImage(bytes, pixels)) return false;
    // The picture is drawn over the button-face colour, the dialog's own background.
    HBITMAP bmp = win32::BitmapOver(pixels, GetSysColor(COLOR_BTNFACE));
    if (!bmp) return false;
    HBITMAP old = reinterpret_cast<HBITMAP>(SendMessageW(c->hwnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)));
    // STM_SETIMAGE returns the previous image: one we did not make is freed here and our earlier
    // one below, so each is freed only once.
    if (old && old != c->picture) DeleteObject(old);
    if (c->picture) DeleteObject(c->picture);
    c->picture = bmp;
    return true;
}

void Dialog::ProgressSetPos(int id, int pos) {
    auto* c = impl_->Find(id);
    // The position is clamped to the range set at build: 150 shows as 100.
    if (Is(c, ControlKind::ProgressBar)) SendMessageW(c->hwnd, PBM_SETPOS, WPARAM(std::clamp(pos, 0, 100)), 0);
}

int Dialog::ProgressGetPos(int id) const {
    const auto* c = impl_->Find(id);
    return Is(c, ControlKind::ProgressBar) ? int(SendMessageW(c->hwnd, PBM_GETPOS, 0, 0)) : 0;
}

// Popup 0 is the window's system menu, where the program's entries have always been.
int Dialog::MenuAppendPopup(const std::u16string& text, int popup) {
    HMENU parent = impl_->PopupOf(popup);
    // Returns 0 when the parent popup is unknown, since real handles are negative.
    if (!parent) return 0;
    HMENU menu = CreatePopupMenu();
    AppendMenuW(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menu), win32::W(text));
    // Handles go -1, -2 and so on, so they never collide with 0, the system menu.
    const int handle = impl_->nextPopup--;
    impl_->popups[handle] = menu;
    return handle;
}

void Dialog::MenuAppendItem(int id, const std::u16string& text, int popup) {
    HMENU parent = impl_->PopupOf(popup);
    if (!parent) return;
    AppendMenuW(parent, MF_STRING, UINT_PTR(id), win32::W(text));
    // Recorded ids are the ones WM_SYSCOMMAND and WM_COMMAND treat as the program's items.
    impl_->menuItems.insert(id);
}

void Dialog::MenuAppendSeparator(int popup) {
    if (HMENU parent = impl_->PopupOf(popup)) AppendMenuW(parent, MF_SEPARATOR, 0, nullptr);
}

void Dialog::MenuCheckItem(int id, bool checked) {
    if (!impl_->menuItems.count(id)) return;
    // The check is recorded as well, so MenuIsItemChecked answers without asking the menu.
    impl_->menuChecks[id] = checked;
    // Looked up by command id, which also finds items inside submenus.
    CheckMenuItem(impl_->SystemMenu(), UINT(id), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool Dialog::MenuIsItemChecked(int id) const {
    auto it = impl_->menuChecks.find(id);
    return it != impl_->menuChecks.end() && it->second;
}

void Dialog::MenuEnableItem(int id, bool enable) {
    if (!impl_->menuItems.count(id)) return;
    EnableMenuItem(impl_->SystemMenu(), UINT(id), MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

void Dialog::MenuSetItemText(int id, const std::u16string& text) {
    if (!impl_->menuItems.count(id)) return;
    // A copy, because the menu item info takes a non-const pointer.
    std::u16string copy = text;
    MENUITEMINFOW mii{sizeof(mii)};
    mii.fMask = MIIM_STRING;
    mii.dwTypeData = const_cast<wchar_t*>(win32::W(copy));
    SetMenuItemInfoW(impl_->SystemMenu(), UINT(id), FALSE, &mii);
}

std::u16string Dialog::MenuItemText(int id) const {
    if (!impl_->menuItems.count(id)) return {};
    wchar_t buf[512] = {};
    // Longer texts are cut to 511 characters.
    const int n = GetMenuStringW(impl_->SystemMenu(), UINT(id), buf, 512, MF_BYCOMMAND);
    return win32::U16(buf, size_t(std::max(n, 0)));
}

bool Dialog::SubclassDlgItem(int id, CustomWindow& window) {
    auto* c = impl_->Find(id);
    // Fails for an unknown id or a window that is already made; otherwise the CustomWindow takes
    // the control's place in the same rectangle.
    if (!c || window.IsCreated()) return false;
    HWND old = c->hwnd;
    RECT r{};
    GetWindowRect(old, &r);
    // Converts screen coordinates to the dialog's client coordinates, the frame a child's position
    // is given in.
    MapWindowPoints(nullptr, impl_->hwnd, reinterpret_cast<POINT*>(&r), 2);
    CustomWindow::Impl& w = *window.impl();
    w.dialog = this;
    w.id = id;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP;
    if (GetWindowLongW(old, GWL_STYLE) & WS_VISIBLE) style |= WS_VISIBLE;
    if (!w.Build(impl_->hwnd, style, WS_EX_CLIENTEDGE, r, id, {})) return false;
    // Same place in the Tab order (the order of the children) as the control it replaces.
    SetWindowPos(w.hwnd, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The new window takes over the old control's enabled state, and its visibility through the
    // style above.
    EnableWindow(w.hwnd, IsWindowEnabled(old));
    c->hwnd = w.hwnd;
    // The kind becomes Custom, so Command and the typed accessors no longer treat the slot as the
    // old control.
    c->tmpl.kind = ControlKind::Custom;
    // The old control goes only once its replacement holds its place in the Tab order.
    DestroyWindow(old);
    w.Resync();
    return true;
}

}  // namespace ui
