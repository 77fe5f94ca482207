#include "platform/ui/qt/painter_surface.h"

#include "platform/ui/qt/convert.h"

namespace ui::qt {

PainterSurface::PainterSurface(QPainter& painter, Rect paintRect) : painter_(painter), paintRect_(paintRect) {
    painter_.setClipRect(ToQ(paintRect_));
    SelectFont(SystemFixedFont());
}

void PainterSurface::FillRect(const Rect& rect, Color color) {
    if (!rect.IsEmpty()) painter_.fillRect(ToQ(rect), ToQColor(color));
}

void PainterSurface::SetClip(const Rect& rect) { painter_.setClipRect(ToQ(rect.Intersected(paintRect_))); }

void PainterSurface::ClearClip() { painter_.setClipRect(ToQ(paintRect_)); }

void PainterSurface::SelectFont(const Font& font) {
    font_ = font;
    painter_.setFont(ToQFont(font));
    metrics_ = MeasureFont(font);
}

void PainterSurface::DrawText(Point origin, std::string_view latin1, Color text) {
    painter_.setPen(ToQColor(text));
    painter_.drawText(QPoint(origin.x, origin.y + metrics_.ascent),
                      QString::fromLatin1(latin1.data(), qsizetype(latin1.size())));
}

void PainterSurface::DrawTextOpaque(Point origin, std::string_view latin1, Color text, Color back) {
    const QString s = QString::fromLatin1(latin1.data(), qsizetype(latin1.size()));
    const int width = painter_.fontMetrics().horizontalAdvance(s);
    painter_.fillRect(QRect(origin.x, origin.y, width, metrics_.height), ToQColor(back));
    painter_.setPen(ToQColor(text));
    painter_.drawText(QPoint(origin.x, origin.y + metrics_.ascent), s);
}

}  // namespace ui::qt
