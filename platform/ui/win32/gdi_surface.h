// The paint surface over a GDI device context (the window's off-screen bitmap).
#pragma once

#include "platform/ui/win32/win32_common.h"

#include "platform/ui/paint_surface.h"

namespace ui::win32 {

class GdiSurface : public PaintSurface {
public:
    GdiSurface(HDC dc, Rect paintRect);
    ~GdiSurface() override;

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
    void Cells(Point origin, std::string_view latin1, Color text, const Color* back);

    HDC dc_;
    Rect paintRect_;
    Font font_;
    FontMetrics metrics_;
    HGDIOBJ oldFont_ = nullptr;
    int savedDc_ = 0;
};

}  // namespace ui::win32
