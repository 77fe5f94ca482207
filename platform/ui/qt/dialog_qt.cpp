/*
 * Turns a dialog template into Qt widgets and routes what the user does back to the Dialog as
 * commands. Build creates the DialogWindow with a client widget sized from dialog units and
 * numbers the radio groups. BuildControl then makes one widget per template entry, places it at
 * its converted rectangle, and connects its signals to SendCommand with the control's id and a
 * notification code. The Dialog methods that follow look a control up by id through Impl::Find and
 * act on its widget after checking its Qt class, so an id with no widget, or a widget of another
 * kind, does nothing or yields a neutral value such as empty text, 0 or -1. Menus live on a menu
 * bar made on first use and are reached through popup handles and item ids kept in Impl's maps.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QIcon>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include "platform/ui/custom_window.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit_text.h"
#include "platform/ui/qt/convert.h"
#include "platform/ui/qt/dialog_impl.h"
#include "platform/ui/qt/window_impl.h"
#include "platform/ui/ui_thread.h"

namespace {

// An item-data role past Qt::UserRole, where application data goes, that holds each combo entry's
// detail text; ComboSetItemDetail writes it and DetailDelegate reads it.
constexpr int kDetailRole = Qt::UserRole + 1;

// The open list shows each entry with what it is; the closed box and the
// entry's text stay the entry alone.
class DetailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // For example, entry "COM1" with detail "USB" is drawn in the open list as "COM1    USB",
    // while itemText and currentText still give "COM1"; an entry with no detail is drawn
    // unchanged.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString detail = index.data(kDetailRole).toString();
        if (!detail.isEmpty()) option->text += QStringLiteral("    ") + detail;
    }
};

// A list that says when it is about to open, so its owner can fill it afresh.
class DropDownList : public QComboBox {
public:
    // The delegate takes the box as its Qt parent, so it is deleted together with the box.
    DropDownList(QWidget* parent, std::function<void()> aboutToOpen)
        : QComboBox(parent), aboutToOpen_(std::move(aboutToOpen)) {
        setItemDelegate(new DetailDelegate(this));
    }
    // The callback runs before the width is measured, so entries the CBN_DROPDOWN handler adds
    // count toward the width; the minimum is the widest entry plus both view frames plus a fixed
    // 24 pixels.
    void showPopup() override {
        if (aboutToOpen_) aboutToOpen_();
        // Wide enough for each entry and what it is, not only for the box.
        view()->setMinimumWidth(view()->sizeHintForColumn(0) + 2 * view()->frameWidth() + 24);
        QComboBox::showPopup();
    }

private:
    std::function<void()> aboutToOpen_;
};

// A box's caption may need more room than the template gave it (the toolkit's
// indicator and fonts differ from the ones the templates were drawn for):
// widen it rather than cut the text off.
void FitButtonText(QWidget* w) {
    // Only check boxes and radio buttons grow, and only to the right: the height and left edge are
    // kept, and a caption that already fits leaves the template's width alone.
    if (!qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w)) return;
    const int wanted = w->sizeHint().width();
    if (wanted > w->width()) w->resize(wanted, w->height());
}

}  // namespace

namespace ui {
namespace qt {
namespace {

// Swallows typed characters a filter refuses, before the edit sees them.
class CharFilter : public QObject {
public:
    CharFilter(QObject* parent, std::function<bool(char32_t)> accept) : QObject(parent), accept_(std::move(accept)) {}

protected:
    // A key press is swallowed by returning true as soon as any character of its text is refused.
    // Presses with empty text, and every other event type, go on to the base filter untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            for (char32_t ch : text.toStdU32String())
                if (!accept_(ch)) return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(char32_t)> accept_;
};

// When both bits are set, the right edge wins over centring; every case keeps the text at the top
// of the label.
Qt::Alignment StaticAlignment(uint32_t style) {
    if (style & StyleRight) return Qt::AlignRight | Qt::AlignTop;
    if (style & StyleCenter) return Qt::AlignHCenter | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignTop;
}

}  // namespace

DialogWindow::DialogWindow(Dialog::Impl& impl, QWidget* parent) : QDialog(parent), impl_(impl) {}

// Esc and every other reject path go to CloseRequested instead of QDialog's default, so the
// dialog's own cancel handling decides whether the window ends.
void DialogWindow::reject() { impl_.CloseRequested(); }

void DialogWindow::closeEvent(QCloseEvent* event) {
    // The dialog decides through its cancel command; the toolkit never closes it by itself.
    event->ignore();
    // The close is posted rather than handled inside the event. The weak token expires once
    // Destroy or the destructor resets alive, so a close that arrives after the dialog is gone is
    // dropped instead of touching a freed Impl.
    std::weak_ptr<char> alive = impl_.alive;
    Dialog::Impl* impl = &impl_;
    PostToUiThread([alive, impl] {
        if (!alive.expired()) impl->CloseRequested();
    });
}

}  // namespace qt

// Find skips controls without a widget, so a dialog with no IDCANCEL control still sends the
// cancel command.
void Dialog::Impl::CloseRequested() {
    // With the cancel button disabled, closing does nothing either.
    if (const Control* c = Find(IDCANCEL); c && !c->widget->isEnabled()) return;
    owner.SendCommand(IDCANCEL, BN_CLICKED);
}

// A linear search in template order: with duplicate ids, the first control that has a widget wins,
// and entries not yet built are never returned.
Dialog::Impl::Control* Dialog::Impl::Find(int id) {
    for (auto& c : controls)
        if (c.tmpl.id == id && c.widget) return &c;
    return nullptr;
}

// The const_cast is only there to share the search; nothing is modified through it.
const Dialog::Impl::Control* Dialog::Impl::Find(int id) const {
    return const_cast<Impl*>(this)->Find(id);
}

// The base units come from the system UI font's average letter width and height. Every control
// rectangle, and the client's minimum size, is converted with them, so the template's dialog units
// scale with that font.
void Dialog::Impl::Build(QWidget* parent) {
    const auto& t = owner.Template();
    window = new qt::DialogWindow(*this, parent);
    window->setWindowTitle(qt::ToQ(t.title));
    window->setFont(QApplication::font());
    const FontMetrics m = MeasureFont(SystemUiFont());
    base = {m.averageWidth, m.height};

    // With no margins or spacing, the client starts at the window's corner and control coordinates
    // are measured from it; EnsureMenuBar later puts the menu bar into this same layout.
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    client = new QWidget(window);
    const Rect size = DluRectToPixels(0, 0, t.width, t.height, base);
    client->setMinimumSize(size.Width(), size.Height());
    layout->addWidget(client);
    // The fixed-size constraint pins the window to the layout's size hint; a sizable dialog keeps
    // only the client's minimum size.
    if (!(t.style & DialogSizable)) layout->setSizeConstraint(QLayout::SetFixedSize);

    controls.clear();
    // Group numbers: control 0 opens group 0, and each later control with StyleGroup starts the
    // next. For example, styles [Group, none, Group, none] give groups 0, 0, 1, 1.
    int group = 0;
    for (size_t i = 0; i < t.controls.size(); ++i) {
        if (i > 0 && (t.controls[i].style & StyleGroup)) ++group;
        controls.push_back(Control{t.controls[i], nullptr, group});
    }
    // Widgets are built only once the vector is complete, so it does not reallocate while each
    // Control& is being filled, and the radio lambdas that scan controls through this see every
    // entry.
    for (auto& c : controls) BuildControl(c);
    for (auto& c : controls)
        if (c.tmpl.kind == ControlKind::GroupBox) c.widget->lower();  // frames stay behind what they frame
}

// Each signal lambda captures the Dialog by reference and the template id by value, so a
// notification names the id even after the widget's object name or geometry changes.
void Dialog::Impl::BuildControl(Control& c) {
    const ControlTemplate& t = c.tmpl;
    const int id = t.id;
    const QString text = qt::ToQ(t.text);
    Dialog& dlg = owner;
    QWidget* w = nullptr;
    switch (t.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* b = new QPushButton(text, client);
            b->setDefault(t.kind == ControlKind::DefPushButton);
            QObject::connect(b, &QPushButton::clicked, [&dlg, id] { dlg.SendCommand(id, BN_CLICKED); });
            w = b;
            break;
        }
        case ControlKind::CheckBox: {
            auto* b = new QCheckBox(text, client);
            QObject::connect(b, &QCheckBox::clicked, [&dlg, id] { dlg.SendCommand(id, BN_CLICKED); });
            w = b;
            break;
        }
        case ControlKind::RadioButton: {
            auto* b = new QRadioButton(text, client);
            b->setAutoExclusive(false);  // the group is ours: see the click below
            const int group = c.group;
            // Clears every other radio button with the same group number, then checks this one. A
            // click on an already checked button toggles it off, because auto-exclusivity is
            // disabled, and setChecked(true) turns it back on; BN_CLICKED is sent on every click.
            QObject::connect(b, &QRadioButton::clicked, [this, b, group, id, &dlg] {
                for (auto& other : controls)
                    if (other.group == group && other.tmpl.kind == ControlKind::RadioButton && other.widget != b)
                        static_cast<QRadioButton*>(other.widget)->setChecked(false);
                b->setChecked(true);
                dlg.SendCommand(id, BN_CLICKED);
            });
            w = b;
            break;
        }
        case ControlKind::DropDownList: {
            // The callback fires before the list opens, so the handler can refill it. activated
            // fires only when the user makes a choice, not on setCurrentIndex, so ComboSetCurSel
            // and SetDlgItemText send no CBN_SELCHANGE.
            auto* b = new DropDownList(client, [&dlg, id] { dlg.SendCommand(id, CBN_DROPDOWN); });
            b->setEditable(false);
            QObject::connect(b, &QComboBox::activated, [&dlg, id] { dlg.SendCommand(id, CBN_SELCHANGE); });
            w = b;
            break;
        }
        case ControlKind::Edit:
            if (t.style & StyleMultiLine) {
                auto* e = new QPlainTextEdit(client);
                // Multi-line text is turned into display form with ToDisplayText here and in
                // SetDlgItemText, and back with FromDisplayText in GetDlgItemText, so the widget
                // holds display text while callers see template text.
                e->setPlainText(qt::ToQ(ToDisplayText(t.text)));
                e->setReadOnly(t.style & StyleReadOnly);
                e->setVerticalScrollBarPolicy((t.style & StyleVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
                e->setHorizontalScrollBarPolicy((t.style & StyleHScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
                // Lines wrap at the widget's width unless either horizontal-scroll style is set.
                e->setLineWrapMode((t.style & (StyleHScroll | StyleAutoHScroll)) ? QPlainTextEdit::NoWrap
                                                                                  : QPlainTextEdit::WidgetWidth);
                e->setFrameStyle((t.style & StyleBorder) ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
                // textChanged also fires for text the program sets; only changes made while the
                // edit has focus are reported, which leaves out text set into an unfocused edit.
                QObject::connect(e, &QPlainTextEdit::textChanged, [&dlg, id, e] {
                    if (e->hasFocus()) dlg.SendCommand(id, EN_CHANGE);
                });
                w = e;
            } else {
                auto* e = new QLineEdit(text, client);
                e->setReadOnly(t.style & StyleReadOnly);
                e->setFrame(t.style & StyleBorder);
                // textEdited fires for user edits and not for setText, so SetDlgItemText on a line
                // edit sends no EN_CHANGE.
                QObject::connect(e, &QLineEdit::textEdited, [&dlg, id] { dlg.SendCommand(id, EN_CHANGE); });
                w = e;
            }
            break;
        case ControlKind::StaticText: {
            auto* l = new QLabel(text, client);
            // Plain text, so a caption that looks like markup is shown literally instead of being
            // parsed as rich text.
            l->setTextFormat(Qt::PlainText);
            l->setAlignment(qt::StaticAlignment(t.style));
            w = l;
            break;
        }
        case ControlKind::GroupBox:
            w = new QGroupBox(text, client);
            break;
        case ControlKind::Picture: {
            auto* l = new QLabel(client);
            l->setAlignment(Qt::AlignCenter);
            w = l;
            break;
        }
        case ControlKind::ProgressBar: {
            auto* p = new QProgressBar(client);
            // The range is fixed at 0 to 100, the same bounds ProgressSetPos clamps to.
            p->setRange(0, 100);
            p->setValue(0);
            p->setTextVisible(false);
            w = p;
            break;
        }
        case ControlKind::Custom:
            // An empty placeholder widget, which SubclassDlgItem can replace with a custom
            // window's host.
            w = new QWidget(client);
            break;
    }
    Rect r = DluRectToPixels(t.x, t.y, t.width, t.height, base);
    if (t.kind == ControlKind::DropDownList) r.bottom = r.top + w->sizeHint().height();  // the height given is the open list's
    w->setGeometry(qt::ToQ(r));
    // This runs after setGeometry because FitButtonText compares the caption against the width
    // just set.
    FitButtonText(w);
    // Tags the widget with its id as text; SubclassDlgItem gives the replacing host the same name.
    w->setObjectName(QString::number(id));
    // The four display-only kinds never take focus. Any other control without StyleTabStop gets
    // click focus only, which leaves it out of the Tab chain. Radio buttons are the exception:
    // they keep Qt's default policy whatever their style.
    const bool takesTab = t.kind == ControlKind::StaticText || t.kind == ControlKind::GroupBox ||
                          t.kind == ControlKind::Picture || t.kind == ControlKind::ProgressBar;
    if (takesTab)
        w->setFocusPolicy(Qt::NoFocus);
    else if (!(t.style & StyleTabStop) && t.kind != ControlKind::RadioButton)
        w->setFocusPolicy(Qt::ClickFocus);
    w->setEnabled(!(t.style & StyleDisabled));
    w->setHidden(t.style & StyleHidden);
    c.widget = w;
}

// Handles handed out are -1, -2 and so on, so any value not in the map, such as 0 or a positive
// number, yields nullptr, and the Menu methods then add to the bar itself.
QMenu* Dialog::Impl::PopupOf(int popup) {
    auto it = popups.find(popup);
    return it == popups.end() ? nullptr : it->second;
}

// Nothing is made without a window, which leaves menuBar null; the Menu methods check for that.
// The bar is kept non-native so it stays inside the dialog. The static_cast relies on the
// QVBoxLayout that Build installs, and setMenuBar places the bar above the client.
void Dialog::Impl::EnsureMenuBar() {
    if (menuBar || !window) return;
    menuBar = new QMenuBar(window);
    menuBar->setNativeMenuBar(false);
    static_cast<QVBoxLayout*>(window->layout())->setMenuBar(menuBar);
}

Dialog::Dialog(DialogTemplate dialogTemplate, Dialog* parent)
    : template_(std::move(dialogTemplate)), parent_(parent), impl_(std::make_unique<Impl>(*this)) {}

// alive is reset first, so closes posted earlier find the token expired. Deleting the QDialog also
// deletes the client, the menu bar and every control widget, which are its Qt children.
Dialog::~Dialog() {
    impl_->alive.reset();
    if (impl_->window) delete impl_->window.data();
}

// A second create is refused while a window exists. The parent is the parent dialog's window if it
// has one, else the active window. A fresh alive token replaces one a previous Destroy reset,
// result_ starts at 0, and OnInitDialog runs only after every control exists.
bool Dialog::CreateWindowAndInit(bool modal) {
    if (impl_->window) return false;
    QWidget* parentWidget = parent_ && parent_->impl_->window ? parent_->impl_->window.data() : QApplication::activeWindow();
    impl_->modal = modal;
    impl_->alive = std::make_shared<char>(0);
    result_ = 0;
    impl_->Build(parentWidget);
    OnInitDialog();
    return true;
}

// exec blocks in a nested event loop until done or hide ends it; CreateWindowAndInit must have
// built the window first.
void Dialog::RunModalLoop() { impl_->window->exec(); }

void Dialog::ShowModeless() { impl_->window->show(); }

std::weak_ptr<char> Dialog::AliveToken() const { return impl_->alive; }

// Unlike the destructor, this also clears the cached pointers and maps, because the Dialog lives
// on and may be created again; with controls cleared, Find returns nothing for the old ids.
void Dialog::Destroy() {
    impl_->alive.reset();
    if (impl_->window) delete impl_->window.data();
    impl_->client = nullptr;
    impl_->menuBar = nullptr;
    impl_->controls.clear();
    impl_->popups.clear();
    impl_->menuItems.clear();
    impl_->menuChecks.clear();
}

// The QPointer turns null once the QDialog is deleted, whether by Destroy or by its Qt parent.
bool Dialog::IsCreated() const { return !impl_->window.isNull(); }

bool Dialog::IsModal() const { return impl_->modal; }

// The result and the ended flag are recorded even when there is no window. A modal, visible dialog
// leaves its exec loop through done; any other dialog is only hidden, not deleted.
void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (!impl_->window) return;
    if (impl_->modal && impl_->window->isVisible())
        impl_->window->done(result);
    else
        impl_->window->hide();
}

// The title is also kept in the template, so it outlives Destroy and is applied at the next Build.
void Dialog::SetWindowText(const std::u16string& text) {
    template_.title = text;
    if (impl_->window) impl_->window->setWindowTitle(qt::ToQ(text));
}

// Fails when there is no window or when Qt cannot decode the bytes; the image format is detected
// from the data itself.
bool Dialog::SetWindowIcon(const std::vector<uint8_t>& bytes) {
    QPixmap pixmap;
    if (!impl_->window || !pixmap.loadFromData(bytes.data(), uint(bytes.size()))) return false;
    impl_->window->setWindowIcon(QIcon(pixmap));
    return true;
}

std::u16string Dialog::GetWindowText() const {
    return impl_->window ? qt::FromQ(impl_->window->windowTitle()) : template_.title;
}

bool Dialog::HasControl(int id) const { return impl_->Find(id) != nullptr; }

// QAbstractButton is checked first, so push buttons, check boxes and radio buttons all take that
// branch and are refitted. For a combo box, the text selects the entry matching it exactly and
// case-sensitively; with no match, the selection stays as it was.
void Dialog::SetDlgItemText(int id, const std::u16string& text) {
    auto* c = impl_->Find(id);
    if (!c) return;
    QWidget* w = c->widget;
    const QString q = qt::ToQ(text);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(q);
        FitButtonText(b);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(q);
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setPlainText(qt::ToQ(ToDisplayText(text)));
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(q);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(q);
    else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        const int i = cb->findText(q, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0) cb->setCurrentIndex(i);
    }
}

// A combo box reports its current entry, which is empty when nothing is selected; a plain widget
// such as the Custom placeholder gives empty text.
std::u16string Dialog::GetDlgItemText(int id) const {
    const auto* c = impl_->Find(id);
    if (!c) return {};
    QWidget* w = c->widget;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return qt::FromQ(b->text());
    if (auto* e = qobject_cast<QLineEdit*>(w)) return qt::FromQ(e->text());
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return FromDisplayText(qt::FromQ(e->toPlainText()));
    if (auto* l = qobject_cast<QLabel*>(w)) return qt::FromQ(l->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) return qt::FromQ(g->title());
    if (auto* cb = qobject_cast<QComboBox*>(w)) return qt::FromQ(cb->currentText());
    return {};
}

void Dialog::EnableControl(int id, bool enable) {
    if (auto* c = impl_->Find(id)) c->widget->setEnabled(enable);
}

bool Dialog::IsControlEnabled(int id) const {
    const auto* c = impl_->Find(id);
    return c && c->widget->isEnabled();
}

void Dialog::ShowControl(int id, bool show) {
    if (auto* c = impl_->Find(id)) c->widget->setHidden(!show);
}

// Takes dialog units like the template and converts them with the base units measured at Build.
void Dialog::MoveControl(int id, int x, int y, int width, int height) {
    if (auto* c = impl_->Find(id)) c->widget->setGeometry(qt::ToQ(DluRectToPixels(x, y, width, height, impl_->base)));
}

bool Dialog::IsControlVisible(int id) const {
    const auto* c = impl_->Find(id);
    return c && !c->widget->isHidden();
}

// Radio buttons get no group handling here: checking one leaves the rest of its group as they are,
// and BST_INDETERMINATE unchecks it.
void Dialog::CheckDlgButton(int id, int state) {
    auto* c = impl_->Find(id);
    if (!c) return;
    if (auto* b = qobject_cast<QCheckBox*>(c->widget)) {
        b->setCheckState(state == BST_CHECKED ? Qt::Checked : state == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
    } else if (auto* r = qobject_cast<QRadioButton*>(c->widget)) {
        r->setChecked(state == BST_CHECKED);
    }
}

int Dialog::IsDlgButtonChecked(int id) const {
    const auto* c = impl_->Find(id);
    if (!c) return BST_UNCHECKED;
    if (auto* b = qobject_cast<QCheckBox*>(c->widget))
        return b->checkState() == Qt::Checked ? BST_CHECKED : b->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
    if (auto* r = qobject_cast<QRadioButton*>(c->widget)) return r->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

// A custom control's host passes focus on to its canvas through the proxy set in SubclassDlgItem.
// TabFocusReason makes a line edit select all its text, as when it is reached with Tab.
void Dialog::GotoDlgCtrl(int id) {
    auto* c = impl_->Find(id);
    if (!c) return;
    QWidget* target = c->widget;
    if (c->tmpl.kind == ControlKind::Custom && target->focusProxy()) target = target->focusProxy();
    target->setFocus(Qt::TabFocusReason);
}

// A control matches if it holds focus itself or has a focused descendant, so focus inside a custom
// host counts as that control. Controls are scanned in template order, and the result is 0 when
// nothing in the dialog has focus.
int Dialog::FocusedControl() const {
    QWidget* focus = QApplication::focusWidget();
    for (const auto& c : impl_->controls)
        if (c.widget && focus && (focus == c.widget || c.widget->isAncestorOf(focus))) return c.tmpl.id;
    return 0;
}

namespace {
// qobject_cast yields nullptr for a widget of another type, so a check box asked for as a
// QComboBox gives nullptr and the Combo methods leave it alone.
template <class W>
W* As(Dialog::Impl& impl, int id) {
    auto* c = impl.Find(id);
    return c ? qobject_cast<W*>(c->widget) : nullptr;
}
template <class W>
const W* As(const Dialog::Impl& impl, int id) {
    const auto* c = impl.Find(id);
    return c ? qobject_cast<const W*>(c->widget) : nullptr;
}
}  // namespace

void Dialog::ComboResetContent(int id) {
    if (auto* cb = As<QComboBox>(*impl_, id)) cb->clear();
}

// Returns the new entry's index. Adding to an empty list gives index 0 and leaves the current
// selection at -1.
int Dialog::ComboAddString(int id, const std::u16string& text) {
    auto* cb = As<QComboBox>(*impl_, id);
    if (!cb) return -1;
    cb->addItem(qt::ToQ(text));
    // A list filled from empty shows no choice until one is made, as before.
    if (cb->count() == 1) cb->setCurrentIndex(-1);
    return cb->count() - 1;
}

int Dialog::ComboGetCount(int id) const {
    const auto* cb = As<QComboBox>(*impl_, id);
    return cb ? cb->count() : 0;
}

std::u16string Dialog::ComboGetText(int id, int index) const {
    const auto* cb = As<QComboBox>(*impl_, id);
    return cb && index >= 0 && index < cb->count() ? qt::FromQ(cb->itemText(index)) : std::u16string{};
}

int Dialog::ComboGetCurSel(int id) const {
    const auto* cb = As<QComboBox>(*impl_, id);
    return cb ? cb->currentIndex() : -1;
}

// Any out-of-range index, negative ones included, clears the selection to -1 instead of being
// ignored.
void Dialog::ComboSetCurSel(int id, int index) {
    if (auto* cb = As<QComboBox>(*impl_, id)) cb->setCurrentIndex(index >= 0 && index < cb->count() ? index : -1);
}

int Dialog::ComboFindStringExact(int id, const std::u16string& text) const {
    const auto* cb = As<QComboBox>(*impl_, id);
    return cb ? cb->findText(qt::ToQ(text), Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
}

void Dialog::ComboSetItemDetail(int id, int index, const std::u16string& detail) {
    if (auto* cb = As<QComboBox>(*impl_, id); cb && index >= 0 && index < cb->count())
        cb->setItemData(index, qt::ToQ(detail), kDetailRole);
}

std::u16string Dialog::ComboGetItemDetail(int id, int index) const {
    const auto* cb = As<QComboBox>(*impl_, id);
    return cb && index >= 0 && index < cb->count() ? qt::FromQ(cb->itemData(index, kDetailRole).toString())
                                                   : std::u16string{};
}

// For a multi-line edit, template positions are mapped onto the display text before the cursor is
// placed, and a negative end selects up to the end. A line edit clamps instead: start 3 and end 99
// on "hello" select "lo".
void Dialog::EditSetSel(int id, int start, int end) {
    if (auto* e = As<QPlainTextEdit>(*impl_, id)) {
        const std::u16string display = qt::FromQ(e->toPlainText());
        const int s = TextToDisplayPos(display, start);
        const int t = end < 0 ? int(display.size()) : TextToDisplayPos(display, end);
        QTextCursor cursor = e->textCursor();
        cursor.setPosition(s);
        cursor.setPosition(t, QTextCursor::KeepAnchor);
        e->setTextCursor(cursor);
    } else if (auto* l = As<QLineEdit>(*impl_, id)) {
        const int len = int(l->text().size());
        const int s = std::clamp(start, 0, len);
        const int t = end < 0 ? len : std::clamp(end, 0, len);
        l->setSelection(s, t - s);
    }
}

// Selection ends are mapped back to template positions. A line edit with no selection reports its
// caret twice, since selectionStart would be -1; a caret after two characters gives {2, 2}.
std::pair<int, int> Dialog::EditGetSel(int id) const {
    if (const auto* e = As<QPlainTextEdit>(*impl_, id)) {
        const std::u16string display = qt::FromQ(e->toPlainText());
        const QTextCursor c = e->textCursor();
        return {DisplayToTextPos(display, c.selectionStart()), DisplayToTextPos(display, c.selectionEnd())};
    }
    if (const auto* l = As<QLineEdit>(*impl_, id)) {
        if (!l->hasSelectedText()) return {l->cursorPosition(), l->cursorPosition()};
        return {l->selectionStart(), l->selectionEnd()};
    }
    return {0, 0};
}

// Replaces the selection, or inserts at the caret when there is none; writing the cursor back
// leaves the caret after the new text.
void Dialog::EditReplaceSel(int id, const std::u16string& text) {
    if (auto* e = As<QPlainTextEdit>(*impl_, id)) {
        QTextCursor c = e->textCursor();
        c.insertText(qt::ToQ(ToDisplayText(text)));
        e->setTextCursor(c);
    } else if (auto* l = As<QLineEdit>(*impl_, id)) {
        l->insert(qt::ToQ(text));
    }
}

void Dialog::EditScrollCaret(int id) {
    if (auto* e = As<QPlainTextEdit>(*impl_, id)) e->ensureCursorVisible();
}

void Dialog::EditScrollToBottom(int id) {
    if (auto* e = As<QPlainTextEdit>(*impl_, id)) e->verticalScrollBar()->setValue(e->verticalScrollBar()->maximum());
}

// The filter takes the control's widget as its Qt parent, so it is deleted with it. It works on
// whatever widget the id names. Each call adds another filter, and a key has to pass all of them.
void Dialog::EditSetCharFilter(int id, std::function<bool(char32_t)> accept) {
    auto* c = impl_->Find(id);
    if (!c) return;
    c->widget->installEventFilter(new qt::CharFilter(c->widget, std::move(accept)));
}

// Static text is a QLabel as well, so it accepts an image too; any other control, or bytes Qt
// cannot decode, makes this fail.
bool Dialog::PictureSetImage(int id, const std::vector<uint8_t>& bytes) {
    auto* l = As<QLabel>(*impl_, id);
    QPixmap pixmap;
    if (!l || !pixmap.loadFromData(bytes.data(), uint(bytes.size()))) return false;
    l->setPixmap(pixmap);
    return true;
}

// Positions outside the fixed range are clamped, so 150 shows as 100 and -5 as 0.
void Dialog::ProgressSetPos(int id, int pos) {
    if (auto* p = As<QProgressBar>(*impl_, id)) p->setValue(std::clamp(pos, 0, 100));
}

int Dialog::ProgressGetPos(int id) const {
    const auto* p = As<QProgressBar>(*impl_, id);
    return p ? p->value() : 0;
}

// Returns a handle counting down from -1, so each popup gets its own negative number, or 0 when no
// menu bar could be made. Passing an existing handle nests the new popup inside that one.
int Dialog::MenuAppendPopup(const std::u16string& text, int popup) {
    impl_->EnsureMenuBar();
    if (!impl_->menuBar) return 0;
    QMenu* parent = impl_->PopupOf(popup);
    QMenu* menu = parent ? parent->addMenu(qt::ToQ(text)) : impl_->menuBar->addMenu(qt::ToQ(text));
    const int handle = impl_->nextPopup--;
    impl_->popups[handle] = menu;
    return handle;
}

// An id that is already present is rebound to the newer action; the older action stays in its menu
// and still sends the same id.
void Dialog::MenuAppendItem(int id, const std::u16string& text, int popup) {
    impl_->EnsureMenuBar();
    if (!impl_->menuBar) return;
    QMenu* parent = impl_->PopupOf(popup);
    QAction* action = parent ? parent->addAction(qt::ToQ(text)) : impl_->menuBar->addAction(qt::ToQ(text));
    impl_->menuItems[id] = action;
    // Qt toggles a checkable action before triggered is emitted; restoring the recorded state
    // undoes that toggle. An id that was never checked reads as false from the map.
    QObject::connect(action, &QAction::triggered, [this, id, action] {
        // Check marks change only when the program says so, never by a click alone.
        if (action->isCheckable()) action->setChecked(impl_->menuChecks[id]);
        OnSysCommand(id);
    });
}

void Dialog::MenuAppendSeparator(int popup) {
    impl_->EnsureMenuBar();
    if (!impl_->menuBar) return;
    if (QMenu* parent = impl_->PopupOf(popup))
        parent->addSeparator();
    else
        impl_->menuBar->addSeparator();
}

// The action becomes checkable on first use, so an item shows a check mark only once the program
// has set its state; unknown ids are ignored and not recorded.
void Dialog::MenuCheckItem(int id, bool checked) {
    auto it = impl_->menuItems.find(id);
    if (it == impl_->menuItems.end()) return;
    impl_->menuChecks[id] = checked;
    it->second->setCheckable(true);
    it->second->setChecked(checked);
}

// Reads the recorded state rather than the action, so an id never passed to MenuCheckItem is
// unchecked.
bool Dialog::MenuIsItemChecked(int id) const {
    auto it = impl_->menuChecks.find(id);
    return it != impl_->menuChecks.end() && it->second;
}

void Dialog::MenuEnableItem(int id, bool enable) {
    if (auto it = impl_->menuItems.find(id); it != impl_->menuItems.end()) it->second->setEnabled(enable);
}

void Dialog::MenuSetItemText(int id, const std::u16string& text) {
    if (auto it = impl_->menuItems.find(id); it != impl_->menuItems.end()) it->second->setText(qt::ToQ(text));
}

std::u16string Dialog::MenuItemText(int id) const {
    auto it = impl_->menuItems.find(id);
    return it == impl_->menuItems.end() ? std::u16string{} : qt::FromQ(it->second->text());
}

// Fails for an unknown id or a custom window that is already built. The host takes over the old
// widget's rectangle, object name, enabled and hidden state and Tab position, then becomes the
// control's widget before the old one is deleted, so every later call by id reaches the host.
bool Dialog::SubclassDlgItem(int id, CustomWindow& window) {
    auto* c = impl_->Find(id);
    if (!c || window.IsCreated()) return false;
    QWidget* old = c->widget;
    CustomWindow::Impl& w = *window.impl();
    w.Build(impl_->client);
    w.host->setGeometry(old->geometry());
    w.host->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    w.host->setObjectName(QString::number(id));
    w.host->setFocusProxy(w.canvas);
    // Stacked just beneath the old widget, so once that widget is deleted the host holds its depth
    // among siblings and stays above group boxes lowered earlier.
    w.host->stackUnder(old);
    // Same place in the Tab order as the control it replaces.
    if (QWidget* before = old->previousInFocusChain(); before && before != old) QWidget::setTabOrder(before, w.canvas);
    w.host->setEnabled(old->isEnabled());
    w.host->setHidden(old->isHidden());
    w.dialog = this;
    w.id = id;
    c->widget = w.host;
    // Marking the kind as Custom makes GotoDlgCtrl follow the focus proxy to the canvas.
    c->tmpl.kind = ControlKind::Custom;
    delete old;
    w.Relayout();
    return true;
}

}  // namespace ui
