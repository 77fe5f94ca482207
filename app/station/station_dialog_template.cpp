#include "app/station/station_dialog_template.h"

#include "app/station/station_ids.h"

namespace kelpie {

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
    t.controls.push_back({IDC_ST_TOTALS, K::Custom, 184, 7, 489, 32, 0, u""});
    // Four by four; a row holds four sockets.
    constexpr int left = 184, top = 44, gap = 4, width = 119, height = 79;
    for (int i = 0; i < kStationSockets; ++i)
        t.controls.push_back({IDC_ST_TILE_FIRST + i, K::Custom, left + (i % 4) * (width + gap),
                              top + (i / 4) * (height + gap), width, height, Tab, u""});
    return t;
}

}  // namespace kelpie
