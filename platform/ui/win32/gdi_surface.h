// The paint surface over a GDI device context (the window's off-screen bitmap).
#pragma once

#include "platform/ui/win32/win32_common.h"

#include "platform/ui/cell_surface.h"

namespace ui::win32 {

class GdiSurface : public CellSurface {
public:
    GdiSurface(HDC dc, Rect paintRect);
    ~GdiSurface() override;

    void FillRect(const Rect& rect, Color color) override;
    void DrawString(Point origin, std::u16string_view text, Color color) override;

private:
    void ApplyClip(const Rect& clip) override;
    void UseFont(const Font& font) override;
    void DrawCells(Point origin, std::string_view latin1, Color text, const Color* back) override;

    HDC dc_;
    HGDIOBJ oldFont_ = nullptr;
    int savedDc_ = 0;
};

}  // namespace ui::win32
