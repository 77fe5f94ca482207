/*
 * Shows the toolkit's message box and open-file dialog for the layer's prompt calls. It turns the
 * layer's style bits, button words and file filters into Qt terms, and turns the answers back into
 * IDYES, IDNO or IDOK, or into a path. Both dialogs take the owner dialog's window as parent when
 * it has one, and the active window otherwise.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <utility>

#include "platform/ui/dialog.h"
#include "platform/ui/prompt_answers.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt/convert.h"
#include "platform/ui/qt/dialog_impl.h"
#include "platform/ui/shown_prompts.h"
#include "platform/ui/types.h"

namespace ui {
namespace {


// With no owner window this falls back to the active top-level window, which is null when none is
// active.
QWidget* OwnerWidget(Dialog* owner) {
    if (owner && owner->impl() && owner->impl()->window) return owner->impl()->window.data();
    return QApplication::activeWindow();
}

// "Label (*.a; *.b)" with pattern "*.a;*.b" becomes the toolkit's "Label (*.a *.b)".
QString FilterText(const FileFilter& f) {
    QString label = qt::ToQ(f.label);
    // Only a trailing "(...)" that follows some label text is stripped: "Text (*.txt)" becomes
    // "Text", but a bare "(*.txt)" (open at 0) is kept whole, so the label never ends up empty.
    if (const auto open = label.lastIndexOf(u'('); open > 0 && label.endsWith(u')')) label = label.left(open).trimmed();
    QString patterns = qt::ToQ(f.pattern);
    // Semicolons become spaces and simplified() then collapses the runs of spaces, so "*.a; *.b"
    // ends as "*.a *.b".
    patterns.replace(u';', u' ');
    return label + QStringLiteral(" (") + patterns.simplified() + u')';
}

}  // namespace

namespace detail {

int ShowMessageBox(const std::u16string& text, uint32_t style, const std::u16string& caption, Dialog* owner) {
    // Only the low four bits choose the button set; any value other than MB_YESNO there gives a
    // single OK button.
    const bool yesNo = (style & 0x0F) == MB_YESNO;
    QMessageBox box(OwnerWidget(owner));
    box.setWindowTitle(caption.empty() ? QApplication::applicationDisplayName() : qt::ToQ(caption));
    box.setText(qt::ToQ(text));
    box.setIcon((style & MB_ICONQUESTION) ? QMessageBox::Question : QMessageBox::NoIcon);
    box.setStandardButtons(yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    // Each standard button takes the layer's current word for it when one is set, and keeps the
    // toolkit's text when the word is empty. button() is null for buttons the box lacks, so those
    // are skipped.
    for (const auto& [which, word] : {std::pair{QMessageBox::Yes, &CurrentButtonTexts().yes},
                                      std::pair{QMessageBox::No, &CurrentButtonTexts().no},
                                      std::pair{QMessageBox::Ok, &CurrentButtonTexts().ok}})
        if (QAbstractButton* b = box.button(which); b && !word->empty()) b->setText(qt::ToQ(*word));
    if (yesNo) {
        // Enter or Space on a question whose Yes cannot be undone must not say Yes.
        const auto first = (style & MB_DEFBUTTON2) ? QMessageBox::No : QMessageBox::Yes;
        box.setDefaultButton(first);
    } else {
        box.setDefaultButton(QMessageBox::Ok);
    }
    const int answer = box.exec();
    // Any result other than Yes or No, including every result from an OK-only box, maps to IDOK.
    return answer == QMessageBox::Yes ? IDYES : answer == QMessageBox::No ? IDNO : IDOK;
}

std::optional<std::u16string> ShowOpenFileDialog(const OpenFileRequest& request, Dialog* owner) {
    QStringList filters;
    for (const auto& f : request.filters) filters << FilterText(f);
    const QString path = QFileDialog::getOpenFileName(OwnerWidget(owner), qt::ToQ(request.title),
                                                      qt::ToQ(request.initialFolder), filters.join(QStringLiteral(";;")));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return std::nullopt;
    return qt::FromQ(path);
}

}  // namespace detail

}  // namespace ui
