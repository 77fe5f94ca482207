// Fonts as descriptions: the layer resolves them against the system's fonts
// whenever text is measured or drawn.
#pragma once

#include <string>
#include <string_view>

namespace ui {

struct Font {
    std::string family;  // UTF-8; empty means the system's choice for the role below
    int pointSize = 0;   // 0 means the system's size
    bool bold = false;
    bool fixedRole = false;  // with an empty family: the system's fixed-pitch font
    friend bool operator==(const Font&, const Font&) = default;
};

struct FontMetrics {
    int zeroAdvance = 0;      // advance width of the character '0'
    int height = 0;           // height of the extent of the text "0"
    int ascent = 0;           // from the top of a line to its baseline
    int averageWidth = 0;     // average width of the letters a-z and A-Z, rounded
    friend bool operator==(const FontMetrics&, const FontMetrics&) = default;
};

// The font dialogs use; dialog units derive from it.
Font SystemUiFont();
// The system's fixed-pitch font; stands in for every stock fixed-pitch font.
Font SystemFixedFont();
// Whether the font the system picks for this description has fixed pitch.
bool IsFixedPitch(const Font& font);
FontMetrics MeasureFont(const Font& font);
// Advance width of an 8-bit (Latin-1) text in the font.
int TextWidth(const Font& font, std::string_view latin1);
// Advance width of a line drawn with PaintSurface::DrawString.
int StringWidth(const Font& font, std::u16string_view text);

}  // namespace ui
