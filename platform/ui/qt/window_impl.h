// The widgets behind a custom-drawn window: a host frame holding the client
// area (the canvas) and the two scroll bars.
#pragma once

#include <QBasicTimer>
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <functional>
#include <map>

#include "platform/ui/custom_window.h"
#include "platform/ui/size_dispatch.h"

namespace ui {

class Dialog;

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

struct ui::CustomWindow::Impl {
    struct Bar {
        QScrollBar* widget = nullptr;
        ScrollInfo info;
        bool shown = false;
        bool enabled = true;
    };

    explicit Impl(CustomWindow& owner) : owner(owner) {}

    bool Created() const { return !host.isNull(); }
    void Build(QWidget* parent);
    void ConnectBar(ScrollBar which);
    void Relayout();
    void DispatchSize();
    void HostGone();
    void RenderInto(const QRect& rect);  // paints the owner into the off-screen image
    void UpdateCaretArea(const QRect& old);
    QRect CaretRect() const;
    bool CaretDrawn() const;
    void RestartBlink();
    Bar& BarOf(ScrollBar which) { return which == ScrollBar::Vertical ? vbar : hbar; }
    void ApplyBar(ScrollBar which);
    void InputBegin(Qt::KeyboardModifiers m);
    void InputEnd() { inInput = false; }

    CustomWindow& owner;
    QPointer<qt::WindowHost> host;
    qt::WindowCanvas* canvas = nullptr;
    Bar vbar, hbar;
    Size client;
    detail::SizeDispatch sizeDispatch;
    bool destroying = false;

    Dialog* dialog = nullptr;
    int id = 0;
    std::function<void(int, uint16_t)> listener;

    QImage image;

    bool caretExists = false;
    bool caretShown = false;
    bool caretPhaseOn = true;
    Rect caret;  // position and size
    QBasicTimer blink;

    std::map<uint32_t, int> timers;  // our id -> Qt's id
    bool capture = false;
    bool inInput = false;
    Modifiers inputModifiers = ModNone;
};

namespace ui::qt {
// Whether carets blink; tests turn it off for stable pictures.
bool& CaretBlinking();
// The QEvent type of private messages.
int PrivateMessageEventType();
}  // namespace ui::qt
