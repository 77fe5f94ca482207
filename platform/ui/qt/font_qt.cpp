/*
 * Maps the toolkit-neutral Font onto a QFont and measures fonts and text through Qt. ToQFont picks
 * the application font, or the system fixed font, when no family is named, and every measuring
 * function goes through it. MeasureFont keeps its results in a cache keyed on family, size, bold
 * and fixed role.
 */
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <cmath>
#include <map>
#include <string_view>
#include <tuple>

#include "platform/ui/dialog_units.h"
#include "platform/ui/font.h"
#include "platform/ui/qt/convert.h"

namespace ui {
namespace qt {

// With an empty family and fixedRole set, the result is the system fixed font; a named family
// ignores fixedRole. A size of 0 or less keeps the chosen font's own size.
QFont ToQFont(const Font& font) {
    QFont q;
    if (font.family.empty())
        q = font.fixedRole ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
    else
        q = QFont(QString::fromStdString(font.family));
    if (font.pointSize > 0) q.setPointSize(font.pointSize);
    q.setBold(font.bold);
    return q;
}

}  // namespace qt

namespace {

using FontKey = std::tuple<std::string, int, bool, bool>;
FontKey KeyOf(const Font& f) { return {f.family, f.pointSize, f.bold, f.fixedRole}; }

}  // namespace

Font SystemUiFont() {
    const QFont q = QApplication::font();
    // bold and fixedRole are false, and the family is named, so ToQFont rebuilds the font from its
    // family. A pixel-sized application font reports a point size of -1, which ToQFont leaves
    // unset.
    return Font{q.family().toStdString(), q.pointSize(), false, false};
}

Font SystemFixedFont() {
    const QFont q = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return Font{q.family().toStdString(), q.pointSize(), false, true};
}

bool IsFixedPitch(const Font& font) {
    // Measured, not taken from the font's own flag: Qt reports some monospace
    // families (Noto Sans Mono among them) as proportional.
    const QFontMetricsF fm(qt::ToQFont(font));
    const qreal advance = fm.horizontalAdvance(QLatin1Char('0'));
    // Returns false as soon as any sample character's advance differs from '0' by more than 0.01
    // pixel; a zero advance for '0' also counts as not fixed.
    for (const char c : std::string_view("0123456789iW. ")) {
        if (std::abs(fm.horizontalAdvance(QLatin1Char(c)) - advance) > 0.01) return false;
    }
    return advance > 0;
}

FontMetrics MeasureFont(const Font& font) {
    // Painting asks for the metrics of the same few fonts over and over.
    static std::map<FontKey, FontMetrics> cache;
    const auto key = KeyOf(font);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const QFontMetrics fm(qt::ToQFont(font));
    FontMetrics m;
    m.zeroAdvance = fm.horizontalAdvance(QLatin1Char('0'));
    m.height = fm.height();
    m.ascent = fm.ascent();
    m.averageWidth = AverageWidthOfLetters(
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")));
    cache.emplace(key, m);
    return m;
}

int TextWidth(const Font& font, std::string_view latin1) {
    return QFontMetrics(qt::ToQFont(font)).horizontalAdvance(QString::fromLatin1(latin1.data(), qsizetype(latin1.size())));
}

int StringWidth(const Font& font, std::u16string_view text) {
    return QFontMetrics(qt::ToQFont(font)).horizontalAdvance(QString::fromUtf16(text.data(), qsizetype(text.size())));
}

}  // namespace ui
