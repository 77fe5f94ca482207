// What every paint surface does alike: it keeps the paint rectangle, the
// selected font and that font's metrics, bounds each clip by the paint
// rectangle, and hands both kinds of text to one place. A surface adds how it
// clips, takes a font and draws.
#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/paint_surface.h"

namespace ui {

class CellSurface : public PaintSurface {
public:
    Rect PaintRect() const final { return paintRect_; }
    void SetClip(const Rect& rect) final { ApplyClip(rect.Intersected(paintRect_)); }
    void ClearClip() final { ApplyClip(paintRect_); }
    void SelectFont(const Font& font) final {
        font_ = font;
        metrics_.reset();
        UseFont(font);
    }
    const Font& SelectedFont() const final { return font_; }
    // Measured once for each font selected.
    FontMetrics Metrics() const final {
        if (!metrics_) metrics_ = MetricsOf(font_);
        return *metrics_;
    }
    void DrawText(Point origin, std::string_view latin1, Color text) final { DrawCells(origin, latin1, text, nullptr); }
    void DrawTextOpaque(Point origin, std::string_view latin1, Color text, Color back) final {
        DrawCells(origin, latin1, text, &back);
    }

protected:
    explicit CellSurface(Rect paintRect) : paintRect_(paintRect) {}

    // Drawing is limited to clip, which lies within the paint rectangle.
    virtual void ApplyClip(const Rect& clip) = 0;
    virtual void UseFont(const Font& font) = 0;
    virtual FontMetrics MetricsOf(const Font& font) const { return MeasureFont(font); }
    // With back, the cell box (cells × line height) is filled with it first.
    virtual void DrawCells(Point origin, std::string_view latin1, Color text, const Color* back) = 0;

private:
    Rect paintRect_;
    Font font_;
    mutable std::optional<FontMetrics> metrics_;
};

}  // namespace ui
