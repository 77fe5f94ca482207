// What tests use to act as the user and to look at what the user would see.
// Part of the layer's interface, so the same tests drive any backend.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/custom_window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/recording_surface.h"
#include "platform/ui/types.h"

namespace ui::test {

// Runs everything queued for the UI thread (posted calls, posted commands,
// private messages, pending paints).
void ProcessEvents();
// Processes events until done() holds or the time is up; returns done().
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Windows.
// Shows the window and makes it the active one, so focus works as for a user.
bool ShowAndActivate(CustomWindow& window);
bool ShowAndActivate(Dialog& dialog);
void ResizeClient(CustomWindow& window, Size clientSize);
// Takes the keyboard focus from the window, as a click elsewhere would.
void TakeFocusAway(CustomWindow& window);

// Keyboard: one key press (and its character, when text is given) to the window.
void SendKey(CustomWindow& window, Key key, Modifiers modifiers = ModNone, char32_t text = 0);
// Types the characters one key press each (upper case letters carry Shift).
void TypeText(CustomWindow& window, std::u32string_view text);

// Mouse, in client coordinates (points outside the client area are allowed).
enum class MouseAction { Press, Release, Move, DoubleClick };
void SendMouse(CustomWindow& window, MouseAction action, Point point, MouseButton button = MouseButton::Left,
               Modifiers modifiers = ModNone);
void SendWheel(CustomWindow& window, int delta, Point point = {});

// Timers and messages.
bool IsTimerActive(CustomWindow& window, uint32_t id);
// Runs one period of the timer now, as if it had elapsed; false when it does not run.
bool FireTimer(CustomWindow& window, uint32_t id);

// The caret as the layer shows it.
struct CaretState {
    bool exists = false;
    bool shown = false;
    Rect rect;
};
CaretState Caret(CustomWindow& window);
// Stops the blinking (the caret stays drawn while shown), so screenshots are stable.
void SetCaretBlinking(bool blinking);

// Scroll bars.
struct ScrollBarState {
    bool visible = false;
    bool enabled = false;
    ScrollInfo info;
};
ScrollBarState ScrollBarOf(CustomWindow& window, ScrollBar bar);
// A click on an arrow or the track of the bar (LineUp/Down, PageUp/Down).
void ClickScrollBar(CustomWindow& window, ScrollBar bar, ScrollCode code);
// Drags the thumb to pos and lets go.
void DragScrollThumb(CustomWindow& window, ScrollBar bar, int pos);

// Painting.
// Paints the window onto a recording surface over rect (all of it by default).
RecordingSurface RecordPaint(CustomWindow& window, std::optional<Rect> rect = {});
// Paints the window the way the screen gets it, off-screen; for timing.
void RenderOffscreen(CustomWindow& window);

// Screenshots, as the user sees the window (frame of the widget, not the desktop).
bool CaptureToPng(CustomWindow& window, const std::string& path);
bool CaptureToPng(Dialog& dialog, const std::string& path);

// Dialog controls, acted on as a user would.
void Click(Dialog& dialog, int id);  // nothing happens on a disabled or hidden control
void ChooseComboEntry(Dialog& dialog, int id, int index);
// Opens the drop-down list as a click on its arrow does, and closes it again.
void OpenDropDown(Dialog& dialog, int id);
// The open drop-down list as the user sees it (it opens, as on a click, and closes again).
bool CaptureDropDownToPng(Dialog& dialog, int id, const std::string& path);
void TypeInto(Dialog& dialog, int id, std::u32string_view text);
void ChooseMenuItem(Dialog& dialog, int id);
void PressEscape(Dialog& dialog);
void CloseWindow(Dialog& dialog);  // the close box of the title bar
// Where a control is, in pixels of the dialog's client area.
Rect ControlRect(const Dialog& dialog, int id);
// Whether the user can drag the dialog's frame to another size.
bool IsResizable(const Dialog& dialog);
bool IsMenuItemEnabled(const Dialog& dialog, int id);

// Message boxes shown to a person (no prompt responder set).
struct MessageBoxState {
    std::u16string text;
    std::vector<std::u16string> buttons;  // their words, left to right
    std::u16string focused;               // the button Enter or Space would press
};
// The message box that is up, if one is.
std::optional<MessageBoxState> ShownMessageBox();
// A key press on the box that is up, as a user at the keyboard (Key::Return, Key::Space).
void PressKeyOnMessageBox(Key key);

}  // namespace ui::test
