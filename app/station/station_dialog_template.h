#pragma once

#include <cstddef>

#include "platform/ui/dialog_template.h"

namespace kelpie {

ui::DialogTemplate StationDialogTemplate();

// Where the tiles go, in dialog units: the template's four by four, and the
// fewer, larger tiles that fill the same area when fewer sockets are ticked.
struct TilePlace {
    int x, y, width, height;
};
TilePlace TilePlaceOf(size_t tile, size_t tiles);

}  // namespace kelpie
