#include "platform/ui/qt/painter_surface.h"

#include <QGlyphRun>

#include <map>
#include <tuple>
#include <vector>

#include "platform/ui/qt/convert.h"

namespace ui::qt {
namespace {

// The same few fonts are selected on every paint.
const QRawFont& RawFontOf(const Font& font) {
    static std::map<std::tuple<std::string, int, bool, bool>, QRawFont> cache;
    const auto key = std::make_tuple(font.family, font.pointSize, font.bold, font.fixedRole);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, QRawFont::fromFont(ToQFont(font))).first;
    return it->second;
}

}  // namespace

PainterSurface::PainterSurface(QPainter& painter, Rect paintRect) : CellSurface(paintRect), painter_(painter) {
    ClearClip();
    SelectFont(SystemFixedFont());
}

void PainterSurface::FillRect(const Rect& rect, Color color) {
    if (!rect.IsEmpty()) painter_.fillRect(ToQ(rect), ToQColor(color));
}

// Qt's own shaping, which falls back to a face with the glyphs by itself.
void PainterSurface::DrawString(Point origin, std::u16string_view text, Color color) {
    painter_.setPen(ToQColor(color));
    painter_.drawText(QPoint(origin.x, origin.y + Metrics().ascent),
                      QString::fromUtf16(text.data(), qsizetype(text.size())));
}

void PainterSurface::ApplyClip(const Rect& clip) { painter_.setClipRect(ToQ(clip)); }

void PainterSurface::UseFont(const Font& font) {
    painter_.setFont(ToQFont(font));
    raw_ = RawFontOf(font);
}

// Characters sit in cells of the whole-pixel advance of '0', the grid layouts are
// computed on; the font's own fractional advance would drift across a long row.
void PainterSurface::DrawCells(Point origin, std::string_view latin1, Color text, const Color* back) {
    const FontMetrics m = Metrics();
    if (back) {
        const int width = int(latin1.size()) * m.zeroAdvance;
        painter_.fillRect(QRect(origin.x, origin.y, width, m.height), ToQColor(*back));
    }
    const QString s = QString::fromLatin1(latin1.data(), qsizetype(latin1.size()));
    if (!raw_.isValid()) {
        painter_.setPen(ToQColor(text));
        painter_.drawText(QPoint(origin.x, origin.y + m.ascent), s);
        return;
    }
    const QList<quint32> glyphs = raw_.glyphIndexesForString(s);
    QList<QPointF> positions(glyphs.size());
    for (qsizetype i = 0; i < glyphs.size(); ++i) positions[i] = QPointF(double(i * m.zeroAdvance), 0.0);
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter_.setPen(ToQColor(text));
    painter_.drawGlyphRun(QPointF(origin.x, origin.y + m.ascent), run);
}

}  // namespace ui::qt
