/*
 * Implements CustomWindow on Qt: a frameless WindowHost holds a WindowCanvas, which receives input
 * and paint events, plus two scroll bars laid out beside it. Canvas events become calls to the
 * owner's On handlers; painting renders the dirty area into an off-screen QImage through a
 * PainterSurface, copies it to the screen, then XORs the caret on top. Impl holds the shared
 * state, caret rectangle and flags, blink timer, timers by id and scroll bar info, and HostGone
 * resets it when the host widget goes.
 */
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>

#include "platform/ui/custom_window.h"
#include "platform/ui/qt/convert.h"
#include "platform/ui/qt/painter_surface.h"
#include "platform/ui/qt/window_impl.h"

namespace ui {
namespace qt {

// Read by CaretDrawn: when set to false the caret stays drawn instead of alternating with the
// blink phase.
bool& CaretBlinking() {
    static bool blinking = true;
    return blinking;
}

// Registered once on first use, so posting and customEvent agree on the same event type.
int PrivateMessageEventType() {
    static const int type = QEvent::registerEventType();
    return type;
}

namespace {

class PrivateMessageEvent : public QEvent {
public:
    PrivateMessageEvent(uint32_t message, intptr_t param)
        : QEvent(QEvent::Type(PrivateMessageEventType())), message(message), param(param) {}
    uint32_t message;
    intptr_t param;
};

// Marks the span of one input event, so key state reads that event's modifiers.
class InputScope {
public:
    // InputBegin records this event's modifiers for IsKeyDown, and the destructor calls InputEnd
    // even when a handler returns early.
    InputScope(CustomWindow::Impl& impl, Qt::KeyboardModifiers m) : impl_(impl) { impl_.InputBegin(m); }
    ~InputScope() { impl_.InputEnd(); }

private:
    CustomWindow::Impl& impl_;
};

Point PointOf(const QPointF& p) { return {int(p.x()), int(p.y())}; }

}  // namespace

WindowHost::WindowHost(CustomWindow::Impl& impl, QWidget* parent) : QFrame(parent), impl_(impl) {
    setFrameStyle(QFrame::NoFrame);
}

void WindowHost::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    impl_.Relayout();
}

WindowCanvas::WindowCanvas(CustomWindow::Impl& impl, QWidget* parent) : QWidget(parent), impl_(impl) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt skips erasing the background before paintEvent, since RenderInto covers the whole dirty
    // rect.
    setAttribute(Qt::WA_OpaquePaintEvent);  // the window paints every pixel itself
    setCursor(Qt::IBeamCursor);
}

bool WindowCanvas::event(QEvent* event) {
    // The window wants every key, Tab included; it decides itself where focus goes.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // QWidget::event would use Tab and Backtab to move focus; sending them to keyPressEvent
        // and returning true hands them to OnKeyDown instead.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void WindowCanvas::paintEvent(QPaintEvent* event) {
    const QRect rect = event->rect();
    // The image is brought up to date for this rect first; the caret is XORed onto the screen copy
    // only, so the image never holds it and hiding it needs only a repaint.
    impl_.RenderInto(rect);
    QPainter painter(this);
    painter.drawImage(rect, impl_.image, rect);  // the one transfer to the screen
    if (impl_.CaretDrawn()) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(impl_.CaretRect(), Qt::white);
    }
}

void WindowCanvas::keyPressEvent(QKeyEvent* event) {
    InputScope scope(impl_, event->modifiers());
    const Key key = FromQKey(event->key());
    // Text reaches OnChar only when OnKeyDown did not use the key and the window still reports
    // Created(), since a handler may have destroyed it.
    const bool used = key != Key::Unknown && impl_.owner.OnKeyDown(key);
    if (used || !impl_.Created()) return;
    for (char32_t ch : event->text().toStdU32String()) impl_.owner.OnChar(ch);
}

void WindowCanvas::mousePressEvent(QMouseEvent* event) {
    InputScope scope(impl_, event->modifiers());
    if (event->button() == Qt::LeftButton) impl_.owner.OnLButtonDown(PointOf(event->position()));
}

void WindowCanvas::mouseReleaseEvent(QMouseEvent* event) {
    InputScope scope(impl_, event->modifiers());
    if (event->button() == Qt::LeftButton) impl_.owner.OnLButtonUp(PointOf(event->position()));
}

void WindowCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    InputScope scope(impl_, event->modifiers());
    if (event->button() == Qt::LeftButton) impl_.owner.OnLButtonDblClk(PointOf(event->position()));
}

void WindowCanvas::mouseMoveEvent(QMouseEvent* event) {
    InputScope scope(impl_, event->modifiers());
    impl_.owner.OnMouseMove(PointOf(event->position()), event->buttons() & Qt::LeftButton);
}

void WindowCanvas::wheelEvent(QWheelEvent* event) {
    InputScope scope(impl_, event->modifiers());
    // angleDelta is in eighths of a degree, so one usual wheel notch arrives as 120.
    impl_.owner.OnMouseWheel(event->angleDelta().y());
    event->accept();
}

void WindowCanvas::contextMenuEvent(QContextMenuEvent* event) {
    impl_.owner.OnContextMenu({event->pos().x(), event->pos().y()});
    event->accept();
}

void WindowCanvas::focusInEvent(QFocusEvent*) {
    impl_.owner.OnSetFocus();
}

void WindowCanvas::focusOutEvent(QFocusEvent*) {
    impl_.owner.OnKillFocus();
}

void WindowCanvas::timerEvent(QTimerEvent* event) {
    // The blink timer toggles the phase and repaints both the old and current caret rectangles;
    // any other Qt timer id is looked up in timers and passed on as the owner's id.
    if (event->timerId() == impl_.blink.timerId()) {
        const QRect old = impl_.CaretRect();
        impl_.caretPhaseOn = !impl_.caretPhaseOn;
        impl_.UpdateCaretArea(old);
        return;
    }
    for (const auto& [id, qtId] : impl_.timers) {
        if (qtId == event->timerId()) {
            impl_.owner.OnTimer(id);
            return;
        }
    }
}

void WindowCanvas::customEvent(QEvent* event) {
    if (event->type() == PrivateMessageEventType()) {
        auto* m = static_cast<PrivateMessageEvent*>(event);
        impl_.owner.OnPrivateMessage(m->message, m->param);
    }
}

}  // namespace qt

// The canvas and both bars are children of the host, so deleting the host deletes them all; the
// bars start hidden and take no focus, and the destroyed signal runs HostGone.
void CustomWindow::Impl::Build(QWidget* parent) {
    host = new qt::WindowHost(*this, parent);
    canvas = new qt::WindowCanvas(*this, host);
    vbar.widget = new QScrollBar(Qt::Vertical, host);
    hbar.widget = new QScrollBar(Qt::Horizontal, host);
    for (auto* bar : {vbar.widget, hbar.widget}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
    }
    ConnectBar(ScrollBar::Vertical);
    ConnectBar(ScrollBar::Horizontal);
    QObject::connect(host.data(), &QObject::destroyed, [this] { HostGone(); });
}

void CustomWindow::Impl::ConnectBar(ScrollBar which) {
    QScrollBar* bar = BarOf(which).widget;
    auto dispatch = [this, which](ScrollCode code, int pos) {
        if (which == ScrollBar::Vertical)
            owner.OnVScroll(code, pos);
        else
            owner.OnHScroll(code, pos);
    };
    QObject::connect(bar, &QAbstractSlider::actionTriggered, [this, which, bar, dispatch](int action) {
        ScrollCode code;
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub: code = ScrollCode::LineUp; break;
            case QAbstractSlider::SliderSingleStepAdd: code = ScrollCode::LineDown; break;
            case QAbstractSlider::SliderPageStepSub: code = ScrollCode::PageUp; break;
            case QAbstractSlider::SliderPageStepAdd: code = ScrollCode::PageDown; break;
            case QAbstractSlider::SliderToMinimum: code = ScrollCode::Top; break;
            case QAbstractSlider::SliderToMaximum: code = ScrollCode::Bottom; break;
            case QAbstractSlider::SliderMove: code = ScrollCode::ThumbTrack; break;
            default: return;
        }
        const int pos = bar->sliderPosition();
        dispatch(code, pos);
        // The bar only shows what the window decides: its position is the one the window set.
        if (code != ScrollCode::ThumbTrack && Created()) bar->setSliderPosition(BarOf(which).info.pos);
    });
    // Releasing the thumb sends ThumbPosition with the final position, then EndScroll, then snaps
    // the thumb back to the position the window chose.
    QObject::connect(bar, &QAbstractSlider::sliderReleased, [this, which, bar, dispatch] {
        dispatch(ScrollCode::ThumbPosition, bar->sliderPosition());
        dispatch(ScrollCode::EndScroll, 0);
        if (Created()) {
            const QSignalBlocker quiet(bar);  // putting the thumb back is no scroll request
            bar->setSliderPosition(BarOf(which).info.pos);
        }
    });
}

// Gives the canvas the host's contents rect minus a strip of bar thickness for each shown bar and
// puts the bars in those strips. Example: a 300×200 area with only the vertical bar shown and
// extent 16 leaves a 284×200 canvas with the bar to its right.
void CustomWindow::Impl::Relayout() {
    if (!Created()) return;
    const QRect area = host->contentsRect();
    const int extent = host->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, host);
    const int w = std::max(0, area.width() - (vbar.shown ? extent : 0));
    const int h = std::max(0, area.height() - (hbar.shown ? extent : 0));
    canvas->setGeometry(area.x(), area.y(), w, h);
    vbar.widget->setGeometry(area.x() + w, area.y(), extent, h);
    hbar.widget->setGeometry(area.x(), area.y() + h, w, extent);
    vbar.widget->setHidden(!vbar.shown);
    hbar.widget->setHidden(!hbar.shown);
    SetClient({w, h});
}

// Runs when the host widget is destroyed; OnDestroy is skipped while the owner's destructor is
// running, and widget pointers, timers, caret and capture are reset so later calls find no canvas.
void CustomWindow::Impl::HostGone() {
    if (!destroying) owner.OnDestroy();
    canvas = nullptr;
    vbar.widget = hbar.widget = nullptr;
    timers.clear();
    caretExists = caretShown = false;
    capture = false;
    client = {};
    image = QImage();
}

void CustomWindow::Impl::RenderInto(const QRect& rect) {
    // The image is recreated, white, whenever the canvas size changes; a zero-sized canvas gives a
    // null image and nothing is painted.
    if (image.size() != canvas->size()) {
        image = QImage(canvas->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    if (image.isNull()) return;
    QPainter painter(&image);
    // The surface's paint rect is the dirty rect cut to the image, so the owner is never asked to
    // paint outside the buffer.
    qt::PainterSurface surface(painter, qt::FromQ(rect.intersected(image.rect())));
    owner.OnPaint(surface);
}

QRect CustomWindow::Impl::CaretRect() const { return qt::ToQ(caret); }

bool CustomWindow::Impl::CaretDrawn() const {
    return caretExists && caretShown && (caretPhaseOn || !qt::CaretBlinking());
}

void CustomWindow::Impl::UpdateCaretArea(const QRect& old) {
    if (!canvas) return;
    canvas->update(old);
    canvas->update(CaretRect());
}

// Each caret change restarts the blink in the on phase, so the caret does not vanish while it
// moves. The timer ticks at half the system flash time, e.g. 500 ms for 1000 ms, and stops for a
// hidden caret or a flash time of 0 or less.
void CustomWindow::Impl::RestartBlink() {
    caretPhaseOn = true;
    if (!canvas) return;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (caretExists && caretShown && flash > 0)
        blink.start(flash / 2, canvas);
    else
        blink.stop();
}

// Qt's range ends at the last position where a full page still fits, max − page + 1, never below
// min: min 0, max 99, page 10 gives 0–90 with page step 10, and a page of 0 counts as 1. Signals
// are blocked so setting up is no scroll request. When the whole range fits in one page, the bar
// stays enabled only if disableNoScroll is false.
void CustomWindow::Impl::ApplyBar(ScrollBar which) {
    Bar& bar = BarOf(which);
    if (!bar.widget) return;
    const ScrollInfo& i = bar.info;
    const int page = std::max(0, i.page);
    const int top = std::max(i.min, i.max - std::max(page, 1) + 1);
    const QSignalBlocker quiet(bar.widget);
    bar.widget->setRange(i.min, top);
    bar.widget->setPageStep(std::max(1, page));
    bar.widget->setSingleStep(1);
    bar.widget->setValue(std::clamp(i.pos, i.min, top));
    const bool needed = i.max - i.min + 1 > page;
    bar.widget->setEnabled(bar.enabled && (needed || !i.disableNoScroll));
}

void CustomWindow::Impl::InputBegin(Qt::KeyboardModifiers m) {
    inInput = true;
    inputModifiers = qt::FromQModifiers(m);
}

detail::WindowState& detail::StateOf(const CustomWindow& window) { return *window.impl(); }

CustomWindow::CustomWindow() : impl_(std::make_unique<Impl>(*this)) {}

// destroying is set first so that HostGone, run while the host is deleted, does not call OnDestroy
// on an owner being torn down.
CustomWindow::~CustomWindow() {
    impl_->destroying = true;
    if (impl_->Created()) delete impl_->host.data();
}

bool CustomWindow::CreateTopLevel(const std::u16string& title, Size clientSize) {
    if (impl_->Created()) return false;
    impl_->Build(nullptr);
    impl_->host->setWindowTitle(qt::ToQ(title));
    impl_->host->resize(clientSize.width, clientSize.height);
    impl_->Relayout();
    return true;
}

void CustomWindow::Show() {
    if (impl_->Created()) impl_->host->show();
}

void CustomWindow::Invalidate() {
    if (impl_->canvas) impl_->canvas->update();
}

void CustomWindow::UpdateNow() {
    if (impl_->canvas) impl_->canvas->repaint();
}

void CustomWindow::CreateCaret(int width, int height) {
    const QRect old = impl_->CaretRect();
    impl_->caretExists = true;
    impl_->caretShown = false;  // a new caret starts hidden, like the old one
    // The caret keeps its top-left corner and takes the new size; its old area is repainted to
    // remove what was drawn there.
    impl_->caret = {impl_->caret.left, impl_->caret.top, impl_->caret.left + width, impl_->caret.top + height};
    impl_->UpdateCaretArea(old);
    impl_->RestartBlink();
}

void CustomWindow::SetCaretPos(Point p) {
    if (!impl_->caretExists) return;
    const QRect old = impl_->CaretRect();
    const int w = impl_->caret.Width(), h = impl_->caret.Height();
    impl_->caret = {p.x, p.y, p.x + w, p.y + h};
    impl_->UpdateCaretArea(old);
    impl_->RestartBlink();
}

void CustomWindow::ShowCaret() {
    if (!impl_->caretExists) return;
    impl_->caretShown = true;
    impl_->UpdateCaretArea(impl_->CaretRect());
    impl_->RestartBlink();
}

void CustomWindow::HideCaret() {
    impl_->caretShown = false;
    impl_->UpdateCaretArea(impl_->CaretRect());
    impl_->RestartBlink();
}

void CustomWindow::DestroyCaret() {
    const QRect old = impl_->CaretRect();
    impl_->caretExists = false;
    impl_->caretShown = false;
    impl_->UpdateCaretArea(old);
    impl_->RestartBlink();
}

// Signals are blocked so the new position is not echoed back as a scroll request; info keeps the
// position even with no widget.
void CustomWindow::SetScrollPos(ScrollBar bar, int pos) {
    auto& b = impl_->BarOf(bar);
    b.info.pos = pos;
    if (b.widget) {
        const QSignalBlocker quiet(b.widget);
        b.widget->setValue(pos);
    }
}

void CustomWindow::ShowScrollBar(ScrollBar bar, bool show) {
    auto& b = impl_->BarOf(bar);
    if (b.shown == show) return;
    b.shown = show;
    impl_->Relayout();
}

// During a thumb drag the slider position can differ from the position the window set; with no
// widget the stored position is returned.
int CustomWindow::ScrollTrackPos(ScrollBar bar) const {
    const auto& b = impl_->BarOf(bar);
    return b.widget ? b.widget->sliderPosition() : b.info.pos;
}

// Setting an id that is already running replaces its timer, so each id has at most one Qt timer;
// Qt's timer ids differ from the window's, and timers maps one to the other.
void CustomWindow::SetTimer(uint32_t id, uint32_t periodMs) {
    if (!impl_->canvas) return;
    KillTimer(id);
    impl_->timers[id] = impl_->canvas->startTimer(int(periodMs), Qt::PreciseTimer);
}

void CustomWindow::KillTimer(uint32_t id) {
    auto it = impl_->timers.find(id);
    if (it == impl_->timers.end()) return;
    if (impl_->canvas) impl_->canvas->killTimer(it->second);
    impl_->timers.erase(it);
}

// The toolkit already keeps delivering the pointer to the window its button went
// down in; capture here is the window's own record of wanting that.
void CustomWindow::SetCapture() { impl_->capture = true; }
void CustomWindow::ReleaseCapture() { impl_->capture = false; }

void CustomWindow::SetFocus() {
    if (impl_->canvas) impl_->canvas->setFocus(Qt::OtherFocusReason);
}

bool CustomWindow::HasFocus() const { return impl_->canvas && impl_->canvas->hasFocus(); }

void CustomWindow::FocusNextControl(bool previous) {
    if (impl_->canvas) impl_->canvas->FocusNext(!previous);
}

// Inside an input event the modifiers recorded for it answer, otherwise the live keyboard state;
// only Shift and Control are tracked, and every other key reads as up.
bool CustomWindow::IsKeyDown(Key key) const {
    const Modifiers m =
        impl_->inInput ? impl_->inputModifiers : qt::FromQModifiers(QGuiApplication::keyboardModifiers());
    if (key == Key::Shift) return m & ModShift;
    if (key == Key::Control) return m & ModCtrl;
    return false;
}

Size CustomWindow::DragSize() {
    const int d = QApplication::startDragDistance();
    return {d, d};
}

void CustomWindow::PostPrivateMessage(uint32_t message, intptr_t param) {
    // postEvent queues the event and takes ownership of it, and customEvent runs it later; with no
    // canvas the message is dropped.
    if (impl_->canvas) QCoreApplication::postEvent(impl_->canvas, new qt::PrivateMessageEvent(message, param));
}

}  // namespace ui
