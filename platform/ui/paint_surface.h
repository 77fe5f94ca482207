// What a custom-drawn window paints on. The layer hands one to OnPaint: on
// screen it is an off-screen image shown in one transfer when painting ends;
// in tests it may be a recording surface.
#pragma once

#include <string_view>


#include "platform/ui/font.h"
#include "platform/ui/types.h"

namespace ui {

class PaintSurface {
public:
    virtual ~PaintSurface() = default;

    // The area that needs painting; drawing outside it is cut away.
    virtual Rect PaintRect() const = 0;
    virtual void FillRect(const Rect& rect, Color color) = 0;
    // Limits drawing to rect (within the paint rectangle) until the next call.
    virtual void SetClip(const Rect& rect) = 0;
    virtual void ClearClip() = 0;
    virtual void SelectFont(const Font& font) = 0;
    virtual const Font& SelectedFont() const = 0;
    virtual FontMetrics Metrics() const = 0;
    // One line of 8-bit text with its top-left corner at origin, each character
    // in a cell as wide as the font's '0'. Opaque text first fills its cell box
    // (cells × line height) with back.
    virtual void DrawText(Point origin, std::string_view latin1, Color text) = 0;
    virtual void DrawTextOpaque(Point origin, std::string_view latin1, Color text, Color back) = 0;
    // One line of text in any language, in the font's own advances (not
    // cells), top-left corner at origin; where the font has no glyph for a
    // character, a face of the system that has one draws it. StringWidth
    // (font.h) measures it.
    virtual void DrawString(Point origin, std::u16string_view text, Color color) = 0;
};

}  // namespace ui
