// The window behind a custom-drawn window: one window of our class with the
// system's scroll bars, painted through an off-screen bitmap.
#pragma once

#include "platform/ui/win32/win32_common.h"

#include <set>

#include "platform/ui/custom_window.h"
#include "platform/ui/window_state.h"

struct ui::CustomWindow::Impl final : detail::WindowState {
    struct Bar : WindowState::Bar {
        bool tracking = false;
        int trackPos = 0;
    };

    explicit Impl(CustomWindow& owner) : WindowState(owner) {}

    bool Created() const override { return hwnd != nullptr; }
    void DestroySystemWindow() override { DestroyWindow(hwnd); }
    bool Build(HWND parent, DWORD style, DWORD exStyle, const RECT& rect, int id, const std::u16string& title);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void Resync();  // the client size from the window, OnSize when it changed
    void Gone();
    // Paints the owner into the off-screen bitmap over rect; returns its DC's bitmap.
    void RenderInto(const RECT& rect);
    void DrawCaretOn(HDC dc);
    void SyncSystemCaret();
    Bar& BarOf(ScrollBar which) override { return which == ScrollBar::Vertical ? vbar : hbar; }
    static int SbOf(ScrollBar which) { return which == ScrollBar::Vertical ? SB_VERT : SB_HORZ; }
    bool BarEnabled(ScrollBar which) const;
    void ApplyBar(ScrollBar which) override;
    void Scroll(ScrollBar which, WPARAM wp);

    HWND hwnd = nullptr;
    Bar vbar, hbar;

    HDC backDc = nullptr;
    HBITMAP backBitmap = nullptr;
    Size backSize;

    bool systemCaret = false;

    std::set<uint32_t> timers;
    bool suppressChar = false;
    // Modifiers of the input event being handled, when the test driver made it.
    bool injected = false;
    Modifiers injectedModifiers = ModNone;
};

namespace ui::win32 {
bool& CaretBlinking();
constexpr UINT kPrivateMessage = WM_APP + 0x3A0;
}  // namespace ui::win32
