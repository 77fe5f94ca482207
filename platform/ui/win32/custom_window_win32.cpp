/*
 * Backs a CustomWindow with a window of its own class, and Impl::Handle turns each of that
 * window's messages into a call to the owner's On* handlers. WindowProc attaches the Impl at
 * WM_NCCREATE and detaches it at WM_NCDESTROY, where Gone resets all window-bound state so the
 * same object can be created again. Painting goes into an off-screen bitmap the size of the client
 * area, which is then copied to the screen. The caret, scroll bars, timers and capture are kept as
 * records in Impl and mirrored to the system while a window exists, so calls made before creation
 * or without the focus are remembered rather than lost.
 */
#include "platform/ui/win32/win32_common.h"

#include <algorithm>

#include "platform/ui/custom_window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/win32/dialog_impl.h"
#include "platform/ui/win32/gdi_surface.h"
#include "platform/ui/win32/window_impl.h"

namespace ui {
namespace win32 {

bool& CaretBlinking() {
    static bool blinking = true;
    return blinking;
}

namespace {

constexpr wchar_t kWindowClass[] = L"KelpieCustomWindow";
// Set by Handle's Scope for the length of each message, so KeyboardModifiers answers for that
// event; an injected event supplies its own modifiers instead of the live key state.
CustomWindow::Impl* inputWindow = nullptr;  // whose injected input event is being handled

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_GETMINMAXINFO) {
        // As small as the program asks: the title bar gives way, not the client
        // area. (It comes first of all, before the window knows its owner.)
        DefWindowProcW(hwnd, msg, wp, lp);
        reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = {1, 1};
        return 0;
    }
    if (msg == WM_NCCREATE) {
        // Build passes the Impl as the creation parameter; from here on every message finds it in
        // GWLP_USERDATA.
        auto* impl = static_cast<CustomWindow::Impl*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        impl->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl));
    }
    // Messages that come before WM_NCCREATE (WM_GETMINMAXINFO among them) or after WM_NCDESTROY
    // find no Impl and get default handling.
    auto* impl = reinterpret_cast<CustomWindow::Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!impl) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        // Cleared first, so no message that arrives during default destruction can reach the Impl.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        impl->Gone();
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    return impl->Handle(msg, wp, lp);
}

void RegisterWindowClass() {
    static const bool done = [] {
        WNDCLASSEXW wc{sizeof(wc)};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = Module();
        wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
        wc.hbrBackground = nullptr;  // the window paints every pixel itself
        wc.lpszClassName = kWindowClass;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)done;
}

// Client coordinates are signed 16-bit values: 0xFFFB gives -5 (a point left of the window during
// a drag), which LOWORD alone would read as 65531.
Point PointOf(LPARAM lp) { return {int(short(LOWORD(lp))), int(short(HIWORD(lp)))}; }

}  // namespace

Modifiers KeyboardModifiers() {
    if (inputWindow && inputWindow->injected) return inputWindow->injectedModifiers;
    Modifiers m = ModNone;
    // A negative GetKeyState value (high bit set) means the key was down as of the message being
    // processed.
    if (GetKeyState(VK_SHIFT) < 0) m |= ModShift;
    if (GetKeyState(VK_CONTROL) < 0) m |= ModCtrl;
    if (GetKeyState(VK_MENU) < 0) m |= ModAlt;
    return m;
}

}  // namespace win32

bool CustomWindow::Impl::Build(HWND parent, DWORD style, DWORD exStyle, const RECT& r, int controlId,
                               const std::u16string& title) {
    win32::RegisterWindowClass();
    // For a child window, the menu argument carries its control id, which WM_COMMAND messages from
    // it then carry; a top-level window takes no menu.
    HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)) : nullptr;
    CreateWindowExW(exStyle, win32::kWindowClass, win32::W(title), style, r.left, r.top, r.right - r.left,
                    r.bottom - r.top, parent, menu, win32::Module(), this);
    // WindowProc sets hwnd during creation, so success is read from it rather than from
    // CreateWindowExW's return value.
    return hwnd != nullptr;
}

void CustomWindow::Impl::Resync() {
    if (!hwnd) return;
    RECT r{};
    GetClientRect(hwnd, &r);
    // GetClientRect's origin is always 0,0, so right and bottom are the width and height.
    SetClient({int(r.right), int(r.bottom)});
}

// Runs at WM_NCDESTROY, after which the handle is no longer valid: each window-bound field goes
// back to its unmade state and the back buffer's GDI objects are freed, so a later creation starts
// clean.
void CustomWindow::Impl::Gone() {
    hwnd = nullptr;
    timers.clear();
    caretExists = caretShown = systemCaret = false;
    capture = false;
    client = {};
    vbar = hbar = Bar{};
    if (backDc) DeleteDC(backDc);
    if (backBitmap) DeleteObject(backBitmap);
    backDc = nullptr;
    backBitmap = nullptr;
    backSize = {};
    destroying = false;  // WM_DESTROY told the owner, once
}

void CustomWindow::Impl::RenderInto(const RECT& rect) {
    if (!hwnd || client.width <= 0 || client.height <= 0) return;
    // The back buffer is remade only when it is missing or the client size has changed; a new
    // bitmap starts white, so any area OnPaint leaves untouched shows white.
    if (!backDc || backSize != client) {
        HDC screen = GetDC(hwnd);
        if (!backDc) backDc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, client.width, client.height);
        ReleaseDC(hwnd, screen);
        // The new bitmap is selected before the old one is deleted, because a bitmap selected into
        // a DC cannot be deleted.
        SelectObject(backDc, bmp);
        if (backBitmap) DeleteObject(backBitmap);
        backBitmap = bmp;
        backSize = client;
        RECT all{0, 0, client.width, client.height};
        FillRect(backDc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // The paint rectangle is clipped to the buffer: {-10,0,50,50} on a 40x30 client becomes
    // {0,0,40,30}.
    const Rect area = win32::FromRECT(rect).Intersected({0, 0, client.width, client.height});
    if (area.IsEmpty()) return;
    win32::GdiSurface surface(backDc, area);
    owner.OnPaint(surface);
}

void CustomWindow::Impl::DrawCaretOn(HDC dc) {
    // DSTINVERT inverts the pixels under the caret, which looks the same as the system caret, for
    // pictures that must include it.
    if (caretExists && caretShown) PatBlt(dc, caret.left, caret.top, caret.Width(), caret.Height(), DSTINVERT);
}

// The system's caret lives while the window has the focus; ours is the record.
void CustomWindow::Impl::SyncSystemCaret() {
    if (!hwnd) return;
    // The system allows one caret per thread, owned by the focused window; without the focus or a
    // caret record none is kept, and the record waits for the next WM_SETFOCUS.
    if (GetFocus() != hwnd || !caretExists) {
        if (systemCaret) ::DestroyCaret();
        systemCaret = false;
        return;
    }
    // The caret is recreated each time so that a changed size takes effect; a newly made system
    // caret starts hidden, hence the ShowCaret when ours is shown.
    if (systemCaret) ::DestroyCaret();
    systemCaret = ::CreateCaret(hwnd, nullptr, caret.Width(), caret.Height());
    ::SetCaretPos(caret.left, caret.top);
    if (caretShown) ::ShowCaret(hwnd);
}

bool CustomWindow::Impl::BarEnabled(ScrollBar which) const {
    const Bar& bar = which == ScrollBar::Vertical ? vbar : hbar;
    // The bar is needed when the range holds more than a page: min 0, max 99 and page 50 give 100
    // > 50, so it is needed; with page 100 it is not, and the bar is then disabled only when
    // disableNoScroll is set.
    const bool needed = bar.info.max - bar.info.min + 1 > std::max(0, bar.info.page);
    return bar.shown && bar.enabled && (needed || !bar.info.disableNoScroll);
}

void CustomWindow::Impl::ApplyBar(ScrollBar which) {
    Bar& bar = BarOf(which);
    if (!hwnd || !bar.shown) return;  // a hidden bar keeps its values until it shows
    SCROLLINFO si{sizeof(si)};
    // Never let the system hide a bar on its own: only ShowScrollBar does.
    si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    si.nMin = bar.info.min;
    si.nMax = bar.info.max;
    // A negative page is sent as 0 rather than wrapping to a huge unsigned value.
    si.nPage = UINT(std::max(0, bar.info.page));
    si.nPos = bar.info.pos;
    ::SetScrollInfo(hwnd, SbOf(which), &si, TRUE);
    ::EnableScrollBar(hwnd, SbOf(which), BarEnabled(which) ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

void CustomWindow::Impl::Scroll(ScrollBar which, WPARAM wp) {
    Bar& bar = BarOf(which);
    const ScrollInfo& i = bar.info;
    // top is the highest position that still fills a page: min 0, max 99 and page 10 give 90, a
    // page of 0 counts as 1 and gives 99, and top never goes below min.
    const int top = std::max(i.min, i.max - std::max(i.page, 1) + 1);
    const int page = std::max(1, i.page);
    ScrollCode code;
    int pos = i.pos;
    switch (LOWORD(wp)) {
        case SB_LINEUP: code = ScrollCode::LineUp; pos = i.pos - 1; break;
        case SB_LINEDOWN: code = ScrollCode::LineDown; pos = i.pos + 1; break;
        case SB_PAGEUP: code = ScrollCode::PageUp; pos = i.pos - page; break;
        case SB_PAGEDOWN: code = ScrollCode::PageDown; pos = i.pos + page; break;
        case SB_TOP: code = ScrollCode::Top; pos = i.min; break;
        case SB_BOTTOM: code = ScrollCode::Bottom; pos = top; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            code = LOWORD(wp) == SB_THUMBTRACK ? ScrollCode::ThumbTrack : ScrollCode::ThumbPosition;
            // The 32-bit track position is read from the bar, unless an injected event arrives
            // during a drag already being tracked, which keeps the stored trackPos; if the query
            // fails, the message's 16-bit value is used.
            if (!bar.tracking || !injected) {
                // The 32-bit position: the message's own has 16 bits.
                SCROLLINFO si{sizeof(si)};
                si.fMask = SIF_TRACKPOS;
                bar.trackPos = ::GetScrollInfo(hwnd, SbOf(which), &si) ? si.nTrackPos : int(HIWORD(wp));
            }
            // tracking stays set until EndScroll, so ScrollTrackPos reports trackPos for the whole
            // drag.
            bar.tracking = true;
            pos = bar.trackPos;
            break;
        }
        // EndScroll carries no position, so 0 is passed.
        case SB_ENDSCROLL: code = ScrollCode::EndScroll; pos = 0; break;
        default: return;
    }
    // Line, page, top and bottom moves are clamped to min..top: pos 85 plus a page of 10, with top
    // 90, gives 90; thumb positions pass through as they were dragged.
    if (code != ScrollCode::ThumbTrack && code != ScrollCode::ThumbPosition && code != ScrollCode::EndScroll)
        pos = std::clamp(pos, i.min, top);
    if (which == ScrollBar::Vertical) owner.OnVScroll(code, pos);
    else owner.OnHScroll(code, pos);
    // The drag counts as tracked until the owner has seen EndScroll, and the flag is cleared only
    // while the window still exists.
    if (code == ScrollCode::EndScroll && Created()) BarOf(which).tracking = false;
}

LRESULT CustomWindow::Impl::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    // Key state reads the event being handled.
    struct Scope {
        // The previous input window is saved and restored, so a message sent to another window
        // from inside a handler does not leave that window current when control returns here.
        CustomWindow::Impl* saved = win32::inputWindow;
        explicit Scope(CustomWindow::Impl* w) { win32::inputWindow = w; }
        ~Scope() { win32::inputWindow = saved; }
    } scope(this);
    switch (msg) {
        case WM_GETDLGCODE:
            // Every key, Tab included: the window decides itself where focus goes.
            return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
        case WM_SIZE:
            // A minimised window reports a 0x0 client area; skipping it keeps the last real size
            // and back buffer.
            if (wp != SIZE_MINIMIZED) Resync();
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased: the back buffer covers every pixel, and default
            // erasing would flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RenderInto(ps.rcPaint);
            // Only the invalid rectangle is copied, at the same coordinates in the buffer and in
            // the window.
            if (backDc)
                BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                       ps.rcPaint.bottom - ps.rcPaint.top, backDc, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT: {
            // A picture of the window as it is, caret included and not blinking.
            RECT all{0, 0, client.width, client.height};
            RenderInto(all);
            if (backDc) BitBlt(reinterpret_cast<HDC>(wp), 0, 0, client.width, client.height, backDc, 0, 0, SRCCOPY);
            DrawCaretOn(reinterpret_cast<HDC>(wp));
            return 0;
        }
        case WM_KEYDOWN: {
            // Each key press clears the flag first, so a stale flag never swallows the character
            // of the next key.
            suppressChar = false;
            const Key key = win32::FromVirtualKey(wp);
            if (key != Key::Unknown && owner.OnKeyDown(key)) suppressChar = true;  // used up: no character follows
            return 0;
        }
        case WM_CHAR:
            if (suppressChar) {
                suppressChar = false;
                return 0;
            }
            owner.OnChar(char32_t(wp));
            return 0;
        case WM_LBUTTONDOWN:
            // A click gives the window the focus before the owner sees the press, so key input
            // follows the mouse.
            if (GetFocus() != hwnd) ::SetFocus(hwnd);
            owner.OnLButtonDown(win32::PointOf(lp));
            return 0;
        case WM_LBUTTONUP:
            owner.OnLButtonUp(win32::PointOf(lp));
            return 0;
        case WM_LBUTTONDBLCLK:
            owner.OnLButtonDblClk(win32::PointOf(lp));
            return 0;
        case WM_MOUSEMOVE:
            owner.OnMouseMove(win32::PointOf(lp), wp & MK_LBUTTON);
            return 0;
        case WM_CONTEXTMENU: {
            POINT p{int(short(LOWORD(lp))), int(short(HIWORD(lp)))};
            // lp is -1 when the menu is asked for from the keyboard; the menu then opens at the
            // client origin.
            if (lp == -1) p = {0, 0};
            else ScreenToClient(hwnd, &p);
            owner.OnContextMenu({int(p.x), int(p.y)});
            return 0;
        }
        case WM_MOUSEWHEEL:
            // The delta is positive when the wheel turns away from the user, in steps of
            // WHEEL_DELTA (120) per notch.
            owner.OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wp));
            return 0;
        case WM_VSCROLL:
            Scroll(ScrollBar::Vertical, wp);
            return 0;
        case WM_HSCROLL:
            Scroll(ScrollBar::Horizontal, wp);
            return 0;
        case WM_TIMER:
            // Only timers set through SetTimer and not yet killed reach the owner, so a WM_TIMER
            // already queued for a killed timer is dropped.
            if (timers.count(uint32_t(wp))) owner.OnTimer(uint32_t(wp));
            return 0;
        case WM_SETFOCUS:
            SyncSystemCaret();
            owner.OnSetFocus();
            return 0;
        case WM_KILLFOCUS:
            // The system caret goes with the focus; the caret record stays for when the focus
            // comes back.
            if (systemCaret) ::DestroyCaret();
            systemCaret = false;
            owner.OnKillFocus();
            return 0;
        case WM_CAPTURECHANGED:
            // Losing capture to another window clears the record, so the record stays true to the
            // system.
            if (reinterpret_cast<HWND>(lp) != hwnd) capture = false;
            return 0;
        case WM_DESTROY:
            // destroying is set by the destructor before DestroyWindow and by each WM_DESTROY, so
            // the owner is never told while it is being destroyed; only CreateTopLevel and Gone
            // reset it.
            if (!destroying) owner.OnDestroy();
            destroying = true;  // told once
            return 0;
        default:
            if (msg == win32::kPrivateMessage) {
                owner.OnPrivateMessage(uint32_t(wp), intptr_t(lp));
                return 0;
            }
            break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

detail::WindowState& detail::StateOf(const CustomWindow& window) { return *window.impl(); }

CustomWindow::CustomWindow() : impl_(std::make_unique<Impl>(*this)) {}

CustomWindow::~CustomWindow() {
    impl_->destroying = true;
    if (impl_->hwnd) DestroyWindow(impl_->hwnd);
}

bool CustomWindow::CreateTopLevel(const std::u16string& title, Size clientSize) {
    if (impl_->Created()) return false;
    impl_->destroying = false;
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT r{0, 0, clientSize.width, clientSize.height};
    // Turns the wanted client size into an outer size that includes the frame and caption;
    // AdjustWindowRectEx leaves left and top negative, and the offset moves the window's corner to
    // 40,40.
    AdjustWindowRectEx(&r, style, FALSE, 0);
    OffsetRect(&r, 40 - r.left, 40 - r.top);
    if (!impl_->Build(nullptr, style, 0, r, 0, title)) return false;
    impl_->Resync();
    return true;
}

void CustomWindow::Show() {
    if (impl_->hwnd) ShowWindow(impl_->hwnd, SW_SHOW);
}

void CustomWindow::Invalidate() {
    if (impl_->hwnd) InvalidateRect(impl_->hwnd, nullptr, FALSE);
}

void CustomWindow::UpdateNow() {
    if (impl_->hwnd) UpdateWindow(impl_->hwnd);
}

void CustomWindow::CreateCaret(int width, int height) {
    impl_->caretExists = true;
    impl_->caretShown = false;  // a new caret starts hidden
    // The caret keeps its current position and takes the new size.
    impl_->caret = {impl_->caret.left, impl_->caret.top, impl_->caret.left + width, impl_->caret.top + height};
    impl_->SyncSystemCaret();
}

void CustomWindow::SetCaretPos(Point p) {
    // Without a caret the position is not stored; CreateCaret later reuses the last stored
    // position.
    if (!impl_->caretExists) return;
    const int w = impl_->caret.Width(), h = impl_->caret.Height();
    impl_->caret = {p.x, p.y, p.x + w, p.y + h};
    if (impl_->systemCaret) ::SetCaretPos(p.x, p.y);
}

void CustomWindow::ShowCaret() {
    // The system's ShowCaret and HideCaret calls nest as counts; the caretShown flag makes
    // repeated calls here count only once.
    if (!impl_->caretExists || impl_->caretShown) return;
    impl_->caretShown = true;
    if (impl_->systemCaret) ::ShowCaret(impl_->hwnd);
}

void CustomWindow::HideCaret() {
    if (!impl_->caretShown) return;
    impl_->caretShown = false;
    if (impl_->systemCaret) ::HideCaret(impl_->hwnd);
}

void CustomWindow::DestroyCaret() {
    impl_->caretExists = false;
    impl_->caretShown = false;
    impl_->SyncSystemCaret();
}

void CustomWindow::SetScrollPos(ScrollBar bar, int pos) {
    auto& b = impl_->BarOf(bar);
    b.info.pos = pos;
    // A hidden bar only stores the position, and ApplyBar sends it when the bar shows.
    if (impl_->hwnd && b.shown) ::SetScrollPos(impl_->hwnd, Impl::SbOf(bar), pos, TRUE);
}

void CustomWindow::ShowScrollBar(ScrollBar bar, bool show) {
    auto& b = impl_->BarOf(bar);
    if (b.shown == show) return;
    b.shown = show;
    if (!impl_->hwnd) return;
    ::ShowScrollBar(impl_->hwnd, Impl::SbOf(bar), show);
    // Showing or hiding a bar changes the client area, so the bar's values are pushed and the
    // client size is read again.
    impl_->ApplyBar(bar);
    impl_->Resync();
}

int CustomWindow::ScrollTrackPos(ScrollBar bar) const {
    const auto& b = impl_->BarOf(bar);
    // During a drag this is the thumb's position, otherwise the last position set.
    return b.tracking ? b.trackPos : b.info.pos;
}

void CustomWindow::SetTimer(uint32_t id, uint32_t periodMs) {
    if (!impl_->hwnd) return;
    ::SetTimer(impl_->hwnd, UINT_PTR(id), periodMs, nullptr);  // an id that runs restarts
    impl_->timers.insert(id);
}

void CustomWindow::KillTimer(uint32_t id) {
    // Only timers recorded here are killed, so an unknown id is ignored.
    if (!impl_->timers.erase(id)) return;
    if (impl_->hwnd) ::KillTimer(impl_->hwnd, UINT_PTR(id));
}

void CustomWindow::SetCapture() {
    if (!impl_->hwnd) return;
    ::SetCapture(impl_->hwnd);
    impl_->capture = true;
}

void CustomWindow::ReleaseCapture() {
    const bool had = impl_->capture;
    impl_->capture = false;
    // The capture is released only if this window still holds it, so another window's capture is
    // left alone.
    if (had && impl_->hwnd && GetCapture() == impl_->hwnd) ::ReleaseCapture();
}

void CustomWindow::SetFocus() {
    if (impl_->hwnd) ::SetFocus(impl_->hwnd);
}

bool CustomWindow::HasFocus() const { return impl_->hwnd && GetFocus() == impl_->hwnd; }

void CustomWindow::FocusNextControl(bool previous) {
    // Moves along the dialog's Tab order, since WM_GETDLGCODE keeps Tab for the window itself;
    // previous walks the order backwards.
    if (!impl_->hwnd || !impl_->dialog || !impl_->dialog->impl()->hwnd) return;
    if (HWND next = GetNextDlgTabItem(impl_->dialog->impl()->hwnd, impl_->hwnd, previous)) ::SetFocus(next);
}

bool CustomWindow::IsKeyDown(Key key) const {
    // Reads the injected event's modifiers while one is being handled; only Shift and Control are
    // answered, and any other key reads as up.
    const Modifiers m = win32::KeyboardModifiers();
    if (key == Key::Shift) return m & ModShift;
    if (key == Key::Control) return m & ModCtrl;
    return false;
}

Size CustomWindow::DragSize() { return {GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG)}; }

void CustomWindow::PostPrivateMessage(uint32_t message, intptr_t param) {
    // The message is posted, not sent: OnPrivateMessage runs later from the message loop, after
    // the caller has returned.
    if (impl_->hwnd) PostMessageW(impl_->hwnd, win32::kPrivateMessage, WPARAM(message), LPARAM(param));
}

}  // namespace ui
