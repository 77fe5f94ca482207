// CStationDlg: the station view. The ports the main window offers, ticked as
// sockets; one tile per socket, the station's totals; Start All, Stop All and
// a click on a tile to start or stop its socket alone. Every socket runs on
// a thread of its own; this window only reads what they show, at its timer's
// pace, and is never held up by a job.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/station/socket_tile.h"
#include "app/station/station.h"
#include "app/station/station_ids.h"
#include "app/station/station_totals.h"
#include "host/ports/port_list.h"
#include "host/settings/settings_file.h"
#include "platform/ui/dialog.h"

namespace kelpie {

class StationHost {
public:
    virtual ~StationHost() = default;
    virtual int32_t InterfaceLanguage() const = 0;
    virtual const SettingsFile& Settings() const = 0;
    // What the sockets are to program, as the main window holds it now; null,
    // with the reason in `why`, when nothing can run.
    virtual std::shared_ptr<StationJob> JobForStation(std::u16string& why) = 0;
    // The lock answer when the run needs no question (a recipe decided it);
    // none: the operator is asked.
    virtual std::optional<bool> DecidedLock() const = 0;
    // The operator went back to the main window (the view is idle).
    virtual void StationClosed() = 0;
};

// A port the view offers as a socket.
struct SocketOffer {
    PortChoice choice;     // the port and what the list found of it; the words come from it
    std::u16string label;  // the port list's words for it
    std::u16string kind;   // what the tile says it is
    bool listed = true;    // false: ticked before, no longer in the port list
};

class CStationDlg : public ui::Dialog {
public:
    CStationDlg(StationHost& host, ui::Dialog* parent);
    ~CStationDlg() override;

    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code) override;
    void OnCancel() override;  // the close box and Esc: back to the main window, when idle

    void OnBnClickedStartAll();
    void OnBnClickedStopAll();
    void OnBnClickedRefresh();
    void OnBnClickedMainWindow();
    void OnTileClicked(size_t socket);
    void ApplyLanguage(int32_t language);
    // Tiles, totals and buttons from the sockets as they are now.
    void Refresh();

    // For the main window and tests.
    bool Running() const { return station_.AnyRunning(); }
    Station& Sockets() { return station_; }
    const std::vector<SocketOffer>& Offers() const { return offers_; }
    CSocketTile& Tile(size_t socket) { return *tiles_[socket]; }
    CStationTotals& Totals() { return totals_; }

private:
    // The port list read afresh, the ticks from Setting.ini.
    void FillOffers();
    // The offers' words in the view's language; the ports stay as they are.
    void WordOffers();
    void TakeTicks();
    // A new run's job and its lock answer, or null when it cannot start.
    std::shared_ptr<const StationJob> RunJob();
    void Start(std::optional<size_t> socket);

    StationHost& host_;
    int32_t language_ = 0;
    std::vector<SocketOffer> offers_;
    std::array<std::unique_ptr<CSocketTile>, kStationSockets> tiles_;
    CStationTotals totals_;
    std::shared_ptr<const StationJob> run_;  // the job of the sockets that run
    std::optional<bool> shownRunning_;
    size_t laidOut_ = size_t(-1);  // the tiles the grid was last laid out for
    // Last: its sockets' threads go before anything they could reach.
    Station station_;
};

}  // namespace kelpie
