// The paint surface over a QPainter (the window's off-screen image).
#pragma once

#include <QPainter>
#include <QRawFont>

#include "platform/ui/paint_surface.h"

namespace ui::qt {

class PainterSurface : public PaintSurface {
public:
    PainterSurface(QPainter& painter, Rect paintRect);

    Rect PaintRect() const override { return paintRect_; }
    void FillRect(const Rect& rect, Color color) override;
    void SetClip(const Rect& rect) override;
    void ClearClip() override;
    void SelectFont(const Font& font) override;
    const Font& SelectedFont() const override { return font_; }
    FontMetrics Metrics() const override { return metrics_; }
    void DrawText(Point origin, std::string_view latin1, Color text) override;
    void DrawTextOpaque(Point origin, std::string_view latin1, Color text, Color back) override;

private:
    void DrawCells(Point origin, std::string_view latin1, Color text);

    QPainter& painter_;
    QRawFont raw_;
    Rect paintRect_;
    Font font_;
    FontMetrics metrics_;
};

}  // namespace ui::qt
