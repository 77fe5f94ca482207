// One socket on screen: its port and kind, its board's state in words with a
// colour that goes with them, why it failed, and its counts. A click (or
// Space) on it tells the station view, which starts or stops the socket.
#pragma once

#include <cstdint>
#include <string>

#include "app/station/station_socket.h"
#include "platform/ui/custom_window.h"

namespace kelpie {

struct TileContent {
    std::u16string port;
    std::u16string kind;  // "serial device", "VB40 adapter", ...
    SocketView view;
    int32_t language = 0;
    friend bool operator==(const TileContent&, const TileContent&) = default;
};

// What a tile says, line by line: the state, what goes with it, the counts.
struct TileWords {
    std::u16string state;
    std::u16string detail;
    std::u16string counts;
};
TileWords WordsOf(const TileContent& content);

class CSocketTile : public ui::CustomWindow {
public:
    // Repaints only when something shown changed.
    void SetContent(const TileContent& content);
    const TileContent& Content() const { return content_; }

    void OnPaint(ui::PaintSurface& surface) override;
    void OnLButtonUp(ui::Point) override { NotifyParent(ui::BN_CLICKED); }
    bool OnKeyDown(ui::Key key) override;
    void OnSetFocus() override { Invalidate(); }
    void OnKillFocus() override { Invalidate(); }

private:
    TileContent content_;
};

}  // namespace kelpie
