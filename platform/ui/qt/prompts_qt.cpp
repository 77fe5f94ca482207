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
#include "platform/ui/types.h"
#include "platform/ui/ui_thread.h"

namespace ui {
namespace {


QWidget* OwnerWidget(Dialog* owner) {
    if (owner && owner->impl() && owner->impl()->window) return owner->impl()->window.data();
    return QApplication::activeWindow();
}

// "Label (*.a; *.b)" with pattern "*.a;*.b" becomes the toolkit's "Label (*.a *.b)".
QString FilterText(const FileFilter& f) {
    QString label = qt::ToQ(f.label);
    if (const auto open = label.lastIndexOf(u'('); open > 0 && label.endsWith(u')')) label = label.left(open).trimmed();
    QString patterns = qt::ToQ(f.pattern);
    patterns.replace(u';', u' ');
    return label + QStringLiteral(" (") + patterns.simplified() + u')';
}

}  // namespace

int MessageBox(const std::u16string& text, uint32_t style, const std::u16string& caption, Dialog* owner) {
    int result = IDOK;
    CallOnUiThread([&] {
        const bool yesNo = (style & 0x0F) == MB_YESNO;
        if (const std::optional<int> answered = detail::AnsweredMessageBox(text, style, caption)) {
            result = *answered;
            return;
        }
        QMessageBox box(OwnerWidget(owner));
        box.setWindowTitle(caption.empty() ? QApplication::applicationDisplayName() : qt::ToQ(caption));
        box.setText(qt::ToQ(text));
        box.setIcon((style & MB_ICONQUESTION) ? QMessageBox::Question : QMessageBox::NoIcon);
        box.setStandardButtons(yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
        for (const auto& [which, word] : {std::pair{QMessageBox::Yes, &detail::CurrentButtonTexts().yes},
                                          std::pair{QMessageBox::No, &detail::CurrentButtonTexts().no},
                                          std::pair{QMessageBox::Ok, &detail::CurrentButtonTexts().ok}})
            if (QAbstractButton* b = box.button(which); b && !word->empty()) b->setText(qt::ToQ(*word));
        if (yesNo) {
            // Enter or Space on a question whose Yes cannot be undone must not say Yes.
            const auto first = (style & MB_DEFBUTTON2) ? QMessageBox::No : QMessageBox::Yes;
            box.setDefaultButton(first);
        } else {
            box.setDefaultButton(QMessageBox::Ok);
        }
        const int answer = box.exec();
        result = yesNo ? (answer == QMessageBox::Yes ? IDYES : IDNO) : IDOK;
    });
    return result;
}

std::optional<std::u16string> OpenFileDialog(const OpenFileRequest& request, Dialog* owner) {
    std::optional<std::u16string> result;
    CallOnUiThread([&] {
        if (auto answered = detail::AnsweredOpenFile(request)) {
            result = *answered;
            return;
        }
        QStringList filters;
        for (const auto& f : request.filters) filters << FilterText(f);
        const QString path = QFileDialog::getOpenFileName(OwnerWidget(owner), qt::ToQ(request.title),
                                                          qt::ToQ(request.initialFolder), filters.join(QStringLiteral(";;")));
        if (!path.isEmpty()) result = qt::FromQ(path);
    });
    return result;
}

}  // namespace ui
