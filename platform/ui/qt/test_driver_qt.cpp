/*
 * Implements the test driver for the Qt backend by acting directly on the widgets behind windows
 * and dialogs. Keyboard, mouse, wheel, timer and context-menu input is built as synthetic events
 * and delivered synchronously with sendEvent to the canvas or control. Scroll bars, combo boxes,
 * buttons and menu actions are driven through their own widget calls. Activation and drop-down
 * capture rely on ProcessEvents and WaitUntil to let the toolkit catch up. The state readers look
 * at the implementation's bars, timer map and menu-item map, and at the modal QMessageBox when one
 * is up.
 */
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>

#include "platform/ui/qt/convert.h"
#include "platform/ui/qt/dialog_impl.h"
#include "platform/ui/qt/window_impl.h"
#include "platform/ui/test_driver.h"

namespace ui::test {
namespace {

// Null when the dialog has no control with this id, so every caller checks before use.
QWidget* ControlWidget(const Dialog& dialog, int id) {
    const auto* c = dialog.impl()->Find(id);
    return c ? c->widget : nullptr;
}

// Waits up to five seconds for the window to report itself active, and returns false when it never
// does.
bool Activate(QWidget* top) {
    top->show();
    top->activateWindow();
    return WaitUntil([top] { return top->isActiveWindow(); }, 5000);
}

void SendKeyTo(QWidget* target, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
    // A modifier key's own event reports the state before it; the event flips it back.
    if (qtKey == Qt::Key_Shift) mods ^= Qt::ShiftModifier;
    if (qtKey == Qt::Key_Control) mods ^= Qt::ControlModifier;
    // Press and release carry the same modifiers and text, and both are handled before this
    // returns. For example, a Shift press sent with ShiftModifier set goes out with it cleared.
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
    QApplication::sendEvent(target, &release);
}

// A character as a key press: the key it sits on, and Shift for upper case.
void SendCharTo(QWidget* target, char32_t ch) {
    // The event's text is the character itself, even when no key code below matches it.
    const QString text = QString::fromStdU32String(std::u32string(1, ch));
    int key = 0;
    Qt::KeyboardModifiers mods;
    if (ch >= 'a' && ch <= 'z') key = Qt::Key_A + int(ch - 'a');
    else if (ch >= 'A' && ch <= 'Z') {
        // 'C' gives Key_A + 2, which is Key_C, plus Shift; 'c' gives the same key with no
        // modifiers.
        key = Qt::Key_A + int(ch - 'A');
        mods = Qt::ShiftModifier;
    } else if (ch >= '0' && ch <= '9') key = Qt::Key_0 + int(ch - '0');
    else if (ch == ' ') key = Qt::Key_Space;
    else if (ch == 8) key = Qt::Key_Backspace;
    else key = Qt::Key_unknown;
    SendKeyTo(target, key, mods, text);
}

}  // namespace

void ProcessEvents() {
    QApplication::sendPostedEvents();
    // Posted events go out first; then one pass of the loop handles whatever is ready.
    QApplication::processEvents(QEventLoop::AllEvents);
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // On timeout done() is checked once more, so a condition met during the last pass still
        // counts.
        if (timer.elapsed() > timeoutMs) return done();
        // Each round processes events for at most 10 ms, so done() is re-checked at least that
        // often.
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        QApplication::sendPostedEvents();
    }
    return true;
}

bool ShowAndActivate(CustomWindow& window) {
    auto* impl = window.impl();
    if (!impl->Created()) return false;
    // The host's top-level window is activated, not the host frame itself.
    return Activate(impl->host->window());
}

bool ShowAndActivate(Dialog& dialog) {
    if (!dialog.impl()->window) return false;
    return Activate(dialog.impl()->window.data());
}

void ResizeClient(CustomWindow& window, Size clientSize) {
    auto* impl = window.impl();
    if (!impl->Created()) return;
    const QRect area = impl->host->contentsRect();
    // The frame is the host size minus its contents area, and each shown bar adds the style's
    // extent. Example: a 400×300 client with a 4×4 frame and the vertical bar shown at extent 16
    // resizes the host to 420×304.
    const QSize frame = impl->host->size() - area.size();
    const int extent = impl->host->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, impl->host);
    impl->host->resize(clientSize.width + frame.width() + (impl->vbar.shown ? extent : 0),
                       clientSize.height + frame.height() + (impl->hbar.shown ? extent : 0));
    impl->Relayout();
}

void TakeFocusAway(CustomWindow& window) {
    if (auto* canvas = window.impl()->canvas) canvas->clearFocus();
}

void SendKey(CustomWindow& window, Key key, Modifiers modifiers, char32_t text) {
    auto* canvas = window.impl()->canvas;
    if (!canvas) return;
    int qtKey = qt::ToQKey(key);
    // Shift+Tab is sent as Key_Backtab rather than Key_Tab with Shift.
    if (key == Key::Tab && (modifiers & ModShift)) qtKey = Qt::Key_Backtab;
    QString s;
    if (text) s = QString::fromStdU32String(std::u32string(1, text));
    else if (modifiers & ModCtrl) {
        // With Ctrl and no text, letters carry their control character: key 'C' (67) gives 67 − 65
        // + 1 = 0x03.
        if (auto k = uint32_t(key); k >= 'A' && k <= 'Z') s = QString(QChar(char16_t(k - 'A' + 1)));
    }
    // Through the widget's full event path, as the toolkit delivers a key.
    SendKeyTo(canvas, qtKey, qt::ToQModifiers(modifiers), s);
}

void TypeText(CustomWindow& window, std::u32string_view text) {
    auto* canvas = window.impl()->canvas;
    if (!canvas) return;
    for (char32_t ch : text) SendCharTo(canvas, ch);
}

void SendMouse(CustomWindow& window, MouseAction action, Point point, MouseButton button, Modifiers modifiers) {
    auto* canvas = window.impl()->canvas;
    if (!canvas) return;
    // Any button other than Left or Right is sent as the middle button.
    const Qt::MouseButton b = button == MouseButton::Left ? Qt::LeftButton
                              : button == MouseButton::Right ? Qt::RightButton
                                                             : Qt::MiddleButton;
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton changed = Qt::NoButton;
    // held is the set of buttons down after the event. A release holds none, while press,
    // double-click and move hold the given button, so a move after a press reads as a drag.
    Qt::MouseButtons held = b;
    switch (action) {
        case MouseAction::Press: type = QEvent::MouseButtonPress; changed = b; break;
        case MouseAction::Release: type = QEvent::MouseButtonRelease; changed = b; held = Qt::NoButton; break;
        case MouseAction::DoubleClick: type = QEvent::MouseButtonDblClick; changed = b; break;
        case MouseAction::Move: break;
    }
    const QPointF local(point.x, point.y);
    const QPointF global = canvas->mapToGlobal(local);
    QMouseEvent event(type, local, local, global, changed, held, qt::ToQModifiers(modifiers));
    QApplication::sendEvent(canvas, &event);
    // A right-button press is followed by a mouse-reason context-menu event at the same point, in
    // that order.
    if (action == MouseAction::Press && button == MouseButton::Right) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(point.x, point.y), global.toPoint());
        QApplication::sendEvent(canvas, &menu);
    }
}

void SendWheel(CustomWindow& window, int delta, Point point) {
    auto* canvas = window.impl()->canvas;
    if (!canvas) return;
    const QPointF local(point.x, point.y);
    // The delta goes into the vertical angle delta only, with no pixel delta, buttons or
    // modifiers.
    QWheelEvent event(local, canvas->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &event);
}

// A timer is active exactly while its id is in the map from the layer's ids to the toolkit's.
bool IsTimerActive(CustomWindow& window, uint32_t id) { return window.impl()->timers.count(id) > 0; }

bool FireTimer(CustomWindow& window, uint32_t id) {
    auto* impl = window.impl();
    auto it = impl->timers.find(id);
    if (it == impl->timers.end() || !impl->canvas) return false;
    // The event carries the toolkit's id taken from the map, so the canvas handles it as a real
    // tick; the real timer keeps its own schedule.
    QTimerEvent event(it->second);
    QApplication::sendEvent(impl->canvas, &event);
    return true;
}

// The flag is shared, so this affects every window.
void SetCaretBlinking(bool blinking) { qt::CaretBlinking() = blinking; }

ScrollBarState ScrollBarOf(CustomWindow& window, ScrollBar bar) {
    auto& b = window.impl()->BarOf(bar);
    ScrollBarState s;
    s.visible = b.shown;
    // Enabled needs an existing, enabled widget; visibility comes from the layer's own flag, not
    // from the widget.
    s.enabled = b.widget && b.widget->isEnabled();
    s.info = b.info;
    return s;
}

void ClickScrollBar(CustomWindow& window, ScrollBar bar, ScrollCode code) {
    auto* w = window.impl()->BarOf(bar).widget;
    if (!w || !w->isEnabled()) return;
    switch (code) {
        case ScrollCode::LineUp: w->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
        case ScrollCode::LineDown: w->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
        case ScrollCode::PageUp: w->triggerAction(QAbstractSlider::SliderPageStepSub); break;
        case ScrollCode::PageDown: w->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
        case ScrollCode::Top: w->triggerAction(QAbstractSlider::SliderToMinimum); break;
        case ScrollCode::Bottom: w->triggerAction(QAbstractSlider::SliderToMaximum); break;
        // Other codes have no arrow or track action and are ignored.
        default: break;
    }
}

void DragScrollThumb(CustomWindow& window, ScrollBar bar, int pos) {
    auto* w = window.impl()->BarOf(bar).widget;
    if (!w || !w->isEnabled()) return;
    // The position is set while the slider is held down, so it passes through the slider's drag
    // path as a real thumb drag would; the release then ends the drag.
    w->setSliderDown(true);
    w->setSliderPosition(pos);
    w->setSliderDown(false);
}

void RenderOffscreen(CustomWindow& window) {
    auto* impl = window.impl();
    if (!impl->canvas) return;
    // Paints the whole canvas rectangle into the off-screen image without touching the screen.
    impl->RenderInto(impl->canvas->rect());
}

bool CaptureToPng(CustomWindow& window, const std::string& path) {
    auto* impl = window.impl();
    if (!impl->Created()) return false;
    // grab() captures the host widget, frame included, not the desktop behind it.
    return impl->host->grab().save(QString::fromStdString(path), "PNG");
}

bool CaptureToPng(Dialog& dialog, const std::string& path) {
    if (!dialog.impl()->window) return false;
    return dialog.impl()->window->grab().save(QString::fromStdString(path), "PNG");
}

void Click(Dialog& dialog, int id) {
    QWidget* w = ControlWidget(dialog, id);
    auto* b = qobject_cast<QAbstractButton*>(w);
    // Only enabled, visible, button-type controls are clicked; anything else is silently ignored.
    if (!b || !b->isEnabled() || b->isHidden()) return;
    b->click();
}

void ChooseComboEntry(Dialog& dialog, int id, int index) {
    auto* cb = qobject_cast<QComboBox*>(ControlWidget(dialog, id));
    if (!cb || !cb->isEnabled() || index < 0 || index >= cb->count()) return;
    cb->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which the toolkit reserves for user choices,
    // so it is emitted here by hand.
    emit cb->activated(index);
}

void OpenDropDown(Dialog& dialog, int id) {
    auto* cb = qobject_cast<QComboBox*>(ControlWidget(dialog, id));
    if (!cb || !cb->isEnabled()) return;
    cb->showPopup();
    // The popup is shown and hidden back to back, with no event processing in between.
    cb->hidePopup();
}

bool CaptureDropDownToPng(Dialog& dialog, int id, const std::string& path) {
    auto* cb = qobject_cast<QComboBox*>(ControlWidget(dialog, id));
    if (!cb || !cb->isEnabled()) return false;
    cb->showPopup();
    // One round of event processing lets the popup lay out and paint before its window is grabbed.
    ProcessEvents();
    const bool saved = cb->view()->window()->grab().save(QString::fromStdString(path), "PNG");
    cb->hidePopup();
    return saved;
}

void TypeInto(Dialog& dialog, int id, std::u32string_view text) {
    QWidget* w = ControlWidget(dialog, id);
    if (!w || !w->isEnabled()) return;
    // Focus comes first, as typing would need; each character is then sent straight to the widget.
    w->setFocus(Qt::OtherFocusReason);
    for (char32_t ch : text) SendCharTo(w, ch);
}

void ChooseMenuItem(Dialog& dialog, int id) {
    auto it = dialog.impl()->menuItems.find(id);
    if (it != dialog.impl()->menuItems.end() && it->second->isEnabled()) it->second->trigger();
}

void PressEscape(Dialog& dialog) {
    if (!dialog.impl()->window) return;
    QWidget* target = QApplication::focusWidget();
    // Escape goes to the focused widget only when it lies inside this dialog; otherwise it goes to
    // the dialog window itself.
    if (!target || target->window() != dialog.impl()->window) target = dialog.impl()->window;
    SendKeyTo(target, Qt::Key_Escape, Qt::NoModifier, QString(QChar(0x1B)));
}

void CloseWindow(Dialog& dialog) {
    if (dialog.impl()->window) dialog.impl()->window->close();
}

Rect ControlRect(const Dialog& dialog, int id) {
    QWidget* w = ControlWidget(dialog, id);
    // An unknown id gives an empty Rect; the geometry is relative to the control's parent widget.
    return w ? qt::FromQ(w->geometry()) : Rect{};
}

bool IsResizable(const Dialog& dialog) {
    const QWidget* w = dialog.impl()->window.data();
    // Resizable means the minimum and maximum sizes differ; a fixed-size dialog has them equal.
    return w && w->minimumSize() != w->maximumSize();
}

bool IsMenuItemEnabled(const Dialog& dialog, int id) {
    auto it = dialog.impl()->menuItems.find(id);
    return it != dialog.impl()->menuItems.end() && it->second->isEnabled();
}

namespace {

// Null unless the active modal widget is a QMessageBox.
QMessageBox* BoxUp() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// The button that has the focus, or the default one when no button has it.
QAbstractButton* FocusedButton(QMessageBox* box) {
    if (auto* b = qobject_cast<QAbstractButton*>(box->focusWidget())) return b;
    return box->defaultButton();
}

}  // namespace

std::optional<MessageBoxState> ShownMessageBox() {
    QMessageBox* box = BoxUp();
    if (!box || !box->isVisible()) return std::nullopt;
    MessageBoxState state;
    state.text = qt::FromQ(box->text());
    QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
    // Sorting by x gives the left-to-right order regardless of the order in which the children
    // were found.
    std::sort(buttons.begin(), buttons.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    for (QPushButton* b : buttons)
        if (b->isVisible()) state.buttons.push_back(qt::FromQ(b->text()));
    if (QAbstractButton* focused = FocusedButton(box)) state.focused = qt::FromQ(focused->text());
    return state;
}

void PressKeyOnMessageBox(Key key) {
    QMessageBox* box = BoxUp();
    if (!box) return;
    QWidget* target = box->focusWidget() ? box->focusWidget() : box;
    // Return carries "\r" and Space carries " "; any other key is sent with no text.
    const QString text = key == Key::Return ? QStringLiteral("\r") : key == Key::Space ? QStringLiteral(" ") : QString();
    SendKeyTo(target, qt::ToQKey(key), Qt::NoModifier, text);
}

}  // namespace ui::test
