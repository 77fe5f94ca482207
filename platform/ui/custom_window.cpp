// The parts of a custom-drawn window that need only what every backend keeps.
#include "platform/ui/custom_window.h"

#include <utility>

#include "platform/ui/dialog.h"
#include "platform/ui/window_state.h"

namespace ui {

// An unchanged size returns early, so OnSize does not repeat. The size is stored before the
// dispatch, and the second lambda lets sizeDispatch test Created().
void detail::WindowState::SetClient(Size now) {
    if (now == client) return;
    client = now;
    sizeDispatch.Run([this] { owner.OnSize(client); }, [this] { return Created(); });
}

bool CustomWindow::IsCreated() const { return detail::StateOf(*this).Created(); }

// Does nothing for a window that was never created. OnDestroy runs while the system window still
// exists, and destroying is true only during DestroySystemWindow.
void CustomWindow::Destroy() {
    detail::WindowState& s = detail::StateOf(*this);
    if (!s.Created()) return;
    OnDestroy();
    s.destroying = true;
    s.DestroySystemWindow();
    s.destroying = false;
}

int CustomWindow::ControlId() const { return detail::StateOf(*this).id; }

Size CustomWindow::ClientSize() const { return detail::StateOf(*this).client; }

void CustomWindow::SetScrollInfo(ScrollBar bar, const ScrollInfo& info) {
    detail::WindowState& s = detail::StateOf(*this);
    // Stored before ApplyBar, which pushes this bar's kept state to the system.
    s.BarOf(bar).info = info;
    s.ApplyBar(bar);
}

void CustomWindow::EnableScrollBar(ScrollBar bar, bool enable) {
    detail::WindowState& s = detail::StateOf(*this);
    s.BarOf(bar).enabled = enable;
    s.ApplyBar(bar);
}

bool CustomWindow::HasCapture() const { return detail::StateOf(*this).capture; }

// A dialog takes precedence over a listener. With neither, the notification is dropped.
void CustomWindow::NotifyParent(uint16_t code) {
    const detail::WindowState& s = detail::StateOf(*this);
    if (s.dialog)
        s.dialog->SendCommand(s.id, code);
    else if (s.listener)
        s.listener(s.id, code);
}

// Replaces any earlier listener. An empty function stops notifications, because NotifyParent tests
// it before calling.
void CustomWindow::SetParentListener(std::function<void(int id, uint16_t code)> listener) {
    detail::StateOf(*this).listener = std::move(listener);
}

}  // namespace ui
