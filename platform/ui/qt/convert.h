// Conversions between the layer's plain types and Qt's.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <string>

#include "platform/ui/font.h"
#include "platform/ui/types.h"

namespace ui::qt {

inline QString ToQ(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }
// Copies the UTF-16 units unchanged; the size counts 16-bit units, so surrogate pairs pass through
// intact.
inline std::u16string FromQ(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())); }
inline QRect ToQ(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
// The right and bottom edges are built as left plus width and top plus height, not from
// QRect::right() and bottom(), which are one pixel less.
inline Rect FromQ(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
inline QColor ToQColor(Color c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
QFont ToQFont(const Font& font);
Modifiers FromQModifiers(Qt::KeyboardModifiers m);
Qt::KeyboardModifiers ToQModifiers(Modifiers m);
Key FromQKey(int qtKey);
int ToQKey(Key key);

}  // namespace ui::qt
