// Draws the hex view onto a paint surface: background, then the address, hex
// and character columns of the rows the paint rectangle touches, and the
// selection over the hex column.
#pragma once

#include <cstdint>

#include "app/hexview/hex_geometry.h"
#include "platform/ui/paint_surface.h"

namespace hexview {

struct HexColors {
    ui::Color addrBack = ui::Rgb(90, 0, 0), addrText = ui::Rgb(255, 0, 0);
    ui::Color charBack = ui::Rgb(0, 20, 0), charText = ui::Rgb(0, 255, 0);
    ui::Color hexText = ui::Rgb(0, 0, 255), hexBack = ui::Rgb(180, 210, 190);
    ui::Color windowBack = ui::Rgb(210, 210, 210);
    ui::Color sysWindowText = 0, sysButtonFace = 0, sysHighlightText = 0, sysHighlight = 0;
};

struct PaintInput {
    const HexGeometry* geometry = nullptr;
    const HexColors* colors = nullptr;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t topRow = 0;
    uint32_t horzScroll = 0;
    uint32_t selStart = kNone;
    uint32_t selEnd = kNone;
    uint32_t addressDigits = 8;
    bool showAddress = false;
    bool showChars = false;
    bool focus = false;
};

// The surface has the view's font selected and the layout matches it.
void PaintHexView(ui::PaintSurface& surface, const PaintInput& in);

}  // namespace hexview
