// A window that draws itself: painting on a surface, a caret the layer draws
// and blinks, scroll bars, timers, mouse capture, focus and private messages.
// Subclasses override the On... handlers; the layer calls them on the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/paint_surface.h"
#include "platform/ui/types.h"

namespace ui {

class Dialog;

struct ScrollInfo {
    int min = 0;
    int max = 0;    // the last unit of the range; the thumb's top reaches max - page + 1
    int page = 0;
    int pos = 0;
    bool disableNoScroll = false;  // keep the bar shown but disabled when the range needs none
};

enum class MouseButton { Left, Right, Middle };

class CustomWindow {
public:
    CustomWindow();
    virtual ~CustomWindow();
    CustomWindow(const CustomWindow&) = delete;
    CustomWindow& operator=(const CustomWindow&) = delete;

    // A top-level window with a client area of the given size.
    bool CreateTopLevel(const std::u16string& title, Size clientSize);
    // Takes over a control of a created dialog (see Dialog::SubclassDlgItem).
    bool IsCreated() const;
    void Destroy();
    void Show();
    int ControlId() const;  // the id of the control taken over, 0 for a top-level window

    // Painting. Invalidate asks for a repaint of everything; UpdateNow paints what is pending.
    void Invalidate();
    void UpdateNow();
    Size ClientSize() const;
    Rect ClientRect() const { return {0, 0, ClientSize().width, ClientSize().height}; }

    // The caret: one per window, drawn inverted over the content and blinking while shown.
    void CreateCaret(int width, int height);
    void SetCaretPos(Point topLeft);
    void ShowCaret();
    void HideCaret();
    void DestroyCaret();

    // Scroll bars. A hidden bar gives its room back to the client area (OnSize follows).
    void SetScrollInfo(ScrollBar bar, const ScrollInfo& info);
    void SetScrollPos(ScrollBar bar, int pos);
    void ShowScrollBar(ScrollBar bar, bool show);
    void EnableScrollBar(ScrollBar bar, bool enable);
    // The thumb position while the user drags it.
    int ScrollTrackPos(ScrollBar bar) const;

    // Timers by id; setting an id that runs restarts it with the new period.
    void SetTimer(uint32_t id, uint32_t periodMs);
    void KillTimer(uint32_t id);

    // Mouse and keyboard.
    void SetCapture();
    void ReleaseCapture();
    bool HasCapture() const;
    void SetFocus();
    bool HasFocus() const;
    // Moves the focus to the next (or previous) control of the dialog that takes Tab.
    void FocusNextControl(bool previous);
    // Shift and Ctrl as they were when the event being handled happened.
    bool IsKeyDown(Key key) const;
    // The rectangle a press must leave before a move counts as dragging.
    static Size DragSize();

    // A message to itself, handled after the current one (OnPrivateMessage).
    void PostPrivateMessage(uint32_t message, intptr_t param = 0);
    // Tells the parent (the dialog, or the listener below) that something happened,
    // as a command with this window's id and the code; returns when it was handled.
    void NotifyParent(uint16_t code);
    // For a top-level window, who hears NotifyParent.
    void SetParentListener(std::function<void(int id, uint16_t code)> listener);

    // Handlers.
    virtual void OnPaint(PaintSurface&) {}
    virtual void OnSize(Size) {}
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    // True when the key was used up, so no character follows it.
    virtual bool OnKeyDown(Key) { return false; }
    virtual void OnChar(char32_t) {}
    virtual void OnLButtonDown(Point) {}
    virtual void OnLButtonUp(Point) {}
    virtual void OnLButtonDblClk(Point) {}
    virtual void OnMouseMove(Point, bool leftHeld) { (void)leftHeld; }
    virtual void OnContextMenu(Point) {}
    virtual void OnMouseWheel(int delta) { (void)delta; }
    virtual void OnVScroll(ScrollCode, int trackPos) { (void)trackPos; }
    virtual void OnHScroll(ScrollCode, int trackPos) { (void)trackPos; }
    virtual void OnTimer(uint32_t) {}
    virtual void OnPrivateMessage(uint32_t, intptr_t) {}
    virtual void OnDestroy() {}

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    friend class Dialog;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
