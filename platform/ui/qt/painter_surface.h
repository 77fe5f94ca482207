// The paint surface over a QPainter (the window's off-screen image).
#pragma once

#include <QPainter>
#include <QRawFont>

#include "platform/ui/cell_surface.h"

namespace ui::qt {

// A CellSurface that draws through a QPainter held by reference, so the painter must outlive this
// surface; raw_ is the QRawFont kept alongside it.
class PainterSurface : public CellSurface {
public:
    PainterSurface(QPainter& painter, Rect paintRect);

    void FillRect(const Rect& rect, Color color) override;
    void DrawString(Point origin, std::u16string_view text, Color color) override;

private:
    void ApplyClip(const Rect& clip) override;
    void UseFont(const Font& font) override;
    void DrawCells(Point origin, std::string_view latin1, Color text, const Color* back) override;

    QPainter& painter_;
    QRawFont raw_;
};

}  // namespace ui::qt
