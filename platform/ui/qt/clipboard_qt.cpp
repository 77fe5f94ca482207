/*
 * Puts the layer's clipboard content on Qt's clipboard and reads it back: each named binary format
 * travels under a MIME type built from its name, and text travels as Latin-1. Each call checks for
 * a missing clipboard or data and then reports false or nothing found.
 */
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/ui/clipboard.h"

namespace ui {
namespace {

// A named format travels under a MIME type of its own; the name stays what programs agree on.
QString MimeOf(const std::string& name) { return QStringLiteral("application/x-kelpie-") + QString::fromStdString(name); }

}  // namespace

bool SetClipboard(const ClipboardContent& content) {
    auto* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    // setMimeData takes ownership of this QMimeData, so it is not deleted here.
    auto* mime = new QMimeData;
    for (const auto& f : content.formats)
        mime->setData(MimeOf(f.name), QByteArray(reinterpret_cast<const char*>(f.data.data()), qsizetype(f.data.size())));
    if (content.text) mime->setText(QString::fromLatin1(content.text->data(), qsizetype(content.text->size())));
    clipboard->setMimeData(mime);
    return true;
}

std::optional<std::vector<uint8_t>> GetClipboardFormat(const std::string& name) {
    auto* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    if (!mime || !mime->hasFormat(MimeOf(name))) return std::nullopt;
    const QByteArray bytes = mime->data(MimeOf(name));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::optional<std::string> GetClipboardText() {
    auto* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    if (!mime || !mime->hasText()) return std::nullopt;
    // Characters that Latin-1 cannot hold are replaced by toLatin1, so they do not come back as
    // they were put.
    return mime->text().toLatin1().toStdString();
}

void ClearClipboard() {
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->clear();
}

}  // namespace ui
