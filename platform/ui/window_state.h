// What a custom-drawn window keeps alike on every backend: where it reports
// (its dialog or listener), its client size, the caret and the scroll bars as
// the program set them, and the capture. Each backend's CustomWindow::Impl
// derives from it and adds the system's window.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/custom_window.h"
#include "platform/ui/size_dispatch.h"
#include "platform/ui/types.h"

namespace ui::detail {

struct WindowState {
    struct Bar {
        ScrollInfo info;
        bool shown = false;
        bool enabled = true;
    };

    explicit WindowState(CustomWindow& owner) : owner(owner) {}
    virtual ~WindowState() = default;
    WindowState(const WindowState&) = delete;
    WindowState& operator=(const WindowState&) = delete;

    // The backend's part.
    virtual bool Created() const = 0;
    virtual Bar& BarOf(ScrollBar which) = 0;
    // Gives the system's bar the range, position and enabled state set here.
    virtual void ApplyBar(ScrollBar which) = 0;
    // Destroys the system's window; OnDestroy is not called while destroying is set.
    virtual void DestroySystemWindow() = 0;

    // Takes the client size the system's window now has: OnSize when it changed.
    void SetClient(Size now);

    CustomWindow& owner;
    Size client;
    SizeDispatch sizeDispatch;
    bool destroying = false;

    Dialog* dialog = nullptr;
    int id = 0;
    std::function<void(int, uint16_t)> listener;

    bool caretExists = false;
    bool caretShown = false;
    Rect caret;  // position and size

    bool capture = false;
};

// The window's Impl, as its shared part; each backend defines it.
WindowState& StateOf(const CustomWindow& window);

}  // namespace ui::detail
