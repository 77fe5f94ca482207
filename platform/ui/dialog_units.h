// Dialog units: a quarter of the average character width across, an eighth of
// the character height down, so a layout holds whatever the system font is.
#pragma once

#include "platform/ui/types.h"

namespace ui {

struct DialogBaseUnits {
    int averageWidth = 0;   // average width of the letters, rounded
    int height = 0;         // character height of the dialog font
};

int DluToPixelsX(int dlu, const DialogBaseUnits& base);
int DluToPixelsY(int dlu, const DialogBaseUnits& base);
Rect DluRectToPixels(int x, int y, int width, int height, const DialogBaseUnits& base);
// The average letter width as the classic rule takes it: the width of the 52
// letters halved over 26 and rounded.
int AverageWidthOfLetters(int widthOf52Letters);

}  // namespace ui
