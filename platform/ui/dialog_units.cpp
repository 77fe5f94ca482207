#include "platform/ui/dialog_units.h"

namespace ui {

int DluToPixelsX(int dlu, const DialogBaseUnits& base) {
    // Rounded to nearest, as the dialog manager does, negatives included.
    const long long v = (long long)dlu * base.averageWidth;
    return int(v >= 0 ? (v + 2) / 4 : -((-v + 2) / 4));
}

int DluToPixelsY(int dlu, const DialogBaseUnits& base) {
    const long long v = (long long)dlu * base.height;
    return int(v >= 0 ? (v + 4) / 8 : -((-v + 4) / 8));
}

Rect DluRectToPixels(int x, int y, int width, int height, const DialogBaseUnits& base) {
    // Edges are converted, not sizes, so neighbouring controls meet exactly.
    return {DluToPixelsX(x, base), DluToPixelsY(y, base), DluToPixelsX(x + width, base),
            DluToPixelsY(y + height, base)};
}

int AverageWidthOfLetters(int widthOf52Letters) { return (widthOf52Letters / 26 + 1) / 2; }

}  // namespace ui
