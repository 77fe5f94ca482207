// Control ids of the station view.
#pragma once

namespace kelpie {

inline constexpr int kStationSockets = 16;  // tick boxes and tiles

enum StationDialogId : int {
    IDD_STATION = 140,
    IDC_ST_GROUP_SOCKETS = 1200,
    IDC_ST_TICK_FIRST = 1201,  // 1201 to 1216: the ports offered
    IDC_ST_REFRESH = 1220,
    IDC_ST_REPEAT = 1221,
    IDC_ST_START_ALL = 1222,
    IDC_ST_STOP_ALL = 1223,
    IDC_ST_MAIN_WINDOW = 1224,
    IDC_ST_TOTALS = 1225,
    IDC_ST_NOTE = 1226,
    IDC_ST_TILE_FIRST = 1230,  // 1230 to 1245: the sockets, row by row
};

}  // namespace kelpie
