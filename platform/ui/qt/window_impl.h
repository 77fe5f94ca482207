// The widgets behind a custom-drawn window: a host frame holding the client
// area (the canvas) and the two scroll bars.
#pragma once

#include <QBasicTimer>
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <map>

#include "platform/ui/custom_window.h"
#include "platform/ui/window_state.h"

namespace ui {
namespace qt {

class WindowCanvas;

class WindowHost : public QFrame {
public:
    explicit WindowHost(CustomWindow::Impl& impl, QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CustomWindow::Impl& impl_;
};

class WindowCanvas : public QWidget {
public:
    WindowCanvas(CustomWindow::Impl& impl, QWidget* parent);
    void FocusNext(bool next) { focusNextPrevChild(next); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    CustomWindow::Impl& impl_;
};

}  // namespace qt
}  // namespace ui

struct ui::CustomWindow::Impl final : detail::WindowState {
    struct Bar : WindowState::Bar {
        QScrollBar* widget = nullptr;
    };

    explicit Impl(CustomWindow& owner) : WindowState(owner) {}

    bool Created() const override { return !host.isNull(); }
    void DestroySystemWindow() override { delete host.data(); }
    void Build(QWidget* parent);
    void ConnectBar(ScrollBar which);
    void Relayout();
    void HostGone();
    void RenderInto(const QRect& rect);  // paints the owner into the off-screen image
    void UpdateCaretArea(const QRect& old);
    QRect CaretRect() const;
    bool CaretDrawn() const;
    void RestartBlink();
    Bar& BarOf(ScrollBar which) override { return which == ScrollBar::Vertical ? vbar : hbar; }
    void ApplyBar(ScrollBar which) override;
    void InputBegin(Qt::KeyboardModifiers m);
    void InputEnd() { inInput = false; }

    QPointer<qt::WindowHost> host;
    qt::WindowCanvas* canvas = nullptr;
    Bar vbar, hbar;

    QImage image;

    bool caretPhaseOn = true;
    QBasicTimer blink;

    std::map<uint32_t, int> timers;  // our id -> Qt's id
    bool inInput = false;
    Modifiers inputModifiers = ModNone;
};

namespace ui::qt {
// Whether carets blink; tests turn it off for stable pictures.
bool& CaretBlinking();
// The QEvent type of private messages.
int PrivateMessageEventType();
}  // namespace ui::qt
