// The window behind a custom-drawn window: one window of our class with the
// system's scroll bars, painted through an off-screen bitmap.
#pragma once

#include "platform/ui/win32/win32_common.h"

#include <functional>
#include <set>

#include "platform/ui/custom_window.h"
#include "platform/ui/size_dispatch.h"

namespace ui {
class Dialog;
}

struct ui::CustomWindow::Impl {
    struct Bar {
        ScrollInfo info;
        bool shown = false;
        bool enabled = true;
        bool tracking = false;
        int trackPos = 0;
    };

    explicit Impl(CustomWindow& owner) : owner(owner) {}

    bool Created() const { return hwnd != nullptr; }
    bool Build(HWND parent, DWORD style, DWORD exStyle, const RECT& rect, int id, const std::u16string& title);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void Resync();  // the client size from the window, OnSize when it changed
    void DispatchSize();
    void Gone();
    // Paints the owner into the off-screen bitmap over rect; returns its DC's bitmap.
    void RenderInto(const RECT& rect);
    void DrawCaretOn(HDC dc);
    void SyncSystemCaret();
    Bar& BarOf(ScrollBar which) { return which == ScrollBar::Vertical ? vbar : hbar; }
    static int SbOf(ScrollBar which) { return which == ScrollBar::Vertical ? SB_VERT : SB_HORZ; }
    bool BarEnabled(ScrollBar which) const;
    void ApplyBar(ScrollBar which);
    void Scroll(ScrollBar which, WPARAM wp);

    CustomWindow& owner;
    HWND hwnd = nullptr;
    Bar vbar, hbar;
    Size client;
    detail::SizeDispatch sizeDispatch;
    bool destroying = false;

    Dialog* dialog = nullptr;
    int id = 0;
    std::function<void(int, uint16_t)> listener;

    HDC backDc = nullptr;
    HBITMAP backBitmap = nullptr;
    Size backSize;

    bool caretExists = false;
    bool caretShown = false;
    bool systemCaret = false;
    Rect caret;

    std::set<uint32_t> timers;
    bool capture = false;
    bool suppressChar = false;
    // Modifiers of the input event being handled, when the test driver made it.
    bool injected = false;
    Modifiers injectedModifiers = ModNone;
};

namespace ui::win32 {
bool& CaretBlinking();
constexpr UINT kPrivateMessage = WM_APP + 0x3A0;
}  // namespace ui::win32
