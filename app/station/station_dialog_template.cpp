/*
 * Lays out the station dialog in dialog units. A left column holds the socket group with one tick
 * box per socket, the buttons and a note. To its right are the totals strip and the tile grid. All
 * texts start empty and are filled in later in the chosen language. TilePlaceOf places tile number
 * tile out of tiles within a fixed area. The template uses it for the full socket count, and the
 * dialog calls it again whenever the number of sockets changes.
 */
#include "app/station/station_dialog_template.h"

#include <algorithm>

#include "app/station/station_ids.h"

namespace kelpie {

namespace {
// The tile area in dialog units. Its left edge and width match the totals strip.
constexpr int kAreaLeft = 184, kAreaTop = 44, kAreaWidth = 489, kAreaHeight = 329, kGap = 4;
}  // namespace

TilePlace TilePlaceOf(size_t tile, size_t tiles) {
    // As square a grid as holds them; two side by side.
    size_t columns = 1;
    while (columns * columns < tiles) ++columns;
    // The columns loop yields the smallest n with n×n at least tiles. Past 16 tiles it is held at
    // four columns.
    if (tiles > 16) columns = 4;
    // Zero tiles counts as one row, so the division below never divides by zero.
    const size_t rows = tiles == 0 ? 1 : (tiles + columns - 1) / columns;
    // For example, 5 tiles give 3 columns and 2 rows, and a width of (489 − 8) / 3 = 160.
    const int width = (kAreaWidth - int(columns - 1) * kGap) / int(columns);
    // No taller than wide: a lone row keeps the shape of a tile.
    const int height = std::min(width, (kAreaHeight - int(rows - 1) * kGap) / int(rows));
    // Tiles fill row by row, left to right, each with a gap after it.
    return {kAreaLeft + int(tile % columns) * (width + kGap), kAreaTop + int(tile / columns) * (height + kGap), width,
            height};
}

ui::DialogTemplate StationDialogTemplate() {
    using K = ui::ControlKind;
    constexpr uint32_t Tab = ui::StyleTabStop;
    ui::DialogTemplate t;
    t.id = IDD_STATION;
    t.title = u"Kelpie - Station";
    t.width = 680;
    t.height = 380;
    t.style = ui::DialogModalFrame;
    t.controls.push_back({IDC_ST_GROUP_SOCKETS, K::GroupBox, 7, 7, 170, 196, 0, u""});
    for (int i = 0; i < kStationSockets; ++i)
        t.controls.push_back({IDC_ST_TICK_FIRST + i, K::CheckBox, 13, 19 + i * 11, 160, 10, Tab, u""});
    t.controls.push_back({IDC_ST_REFRESH, K::PushButton, 7, 208, 80, 14, Tab, u""});
    t.controls.push_back({IDC_ST_REPEAT, K::CheckBox, 7, 228, 170, 20, Tab, u""});
    t.controls.push_back({IDC_ST_START_ALL, K::PushButton, 7, 254, 82, 18, Tab, u""});
    t.controls.push_back({IDC_ST_STOP_ALL, K::PushButton, 95, 254, 82, 18, Tab, u""});
    t.controls.push_back({IDC_ST_NOTE, K::StaticText, 7, 278, 170, 70, 0, u""});
    t.controls.push_back({IDC_ST_MAIN_WINDOW, K::PushButton, 7, 358, 82, 14, Tab, u""});
    // Sits directly above the tile area, just as wide.
    t.controls.push_back({IDC_ST_TOTALS, K::Custom, 184, 7, 489, 32, 0, u""});
    for (int i = 0; i < kStationSockets; ++i) {
        const TilePlace p = TilePlaceOf(size_t(i), kStationSockets);
        t.controls.push_back({IDC_ST_TILE_FIRST + i, K::Custom, p.x, p.y, p.width, p.height, Tab, u""});
    }
    return t;
}

}  // namespace kelpie
