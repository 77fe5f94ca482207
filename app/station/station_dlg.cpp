/*
 * Runs the station view. FillOffers reads the port list and the ticked ports from the settings
 * into offers_, the tick boxes and the station's socket order. TakeTicks turns tick changes back
 * into settings and sockets. Start builds one job per run through RunJob and hands it to each
 * socket started. Refresh, called by the totals control's callback and after every action, copies
 * each socket's view into its tile, and it enables or disables controls only when the running
 * state changes.
 */
#include "app/station/station_dlg.h"

#include <algorithm>

#include "app/station/station_dialog_template.h"
#include "host/ports/port_list.h"
#include "host/texts/added_text.h"
#include "host/texts/station_text.h"
#include "platform/ui/prompts.h"
#include "platform/utf.h"

namespace kelpie {
namespace {

std::u16string Text(int32_t entry, int32_t language) { return std::u16string(StationTextOf(entry, language)); }

// Only the two adapter names are matched by port name. Every other port goes by the kind the port
// list found.
int32_t KindEntry(const std::string& port, PortChoice::Kind kind) {
    using namespace station_text;
    if (port == "VB40") return KindVB40;
    if (port == "VB60") return KindVB60;
    return kind == PortChoice::Kind::VirtualTarget ? KindVirtual : KindSerial;
}

}  // namespace

CStationDlg::CStationDlg(StationHost& host, ui::Dialog* parent)
    : Dialog(StationDialogTemplate(), parent), host_(host) {
    Bind(IDC_ST_START_ALL, ui::BN_CLICKED, &CStationDlg::OnBnClickedStartAll);
    Bind(IDC_ST_STOP_ALL, ui::BN_CLICKED, &CStationDlg::OnBnClickedStopAll);
    Bind(IDC_ST_REFRESH, ui::BN_CLICKED, &CStationDlg::OnBnClickedRefresh);
    Bind(IDC_ST_MAIN_WINDOW, ui::BN_CLICKED, &CStationDlg::OnBnClickedMainWindow);
    Bind(IDC_ST_REPEAT, ui::BN_CLICKED, [this] {
        host_.Settings().SetStationRepeat(IsDlgButtonChecked(IDC_ST_REPEAT) == ui::BST_CHECKED);
    });
    for (int i = 0; i < kStationSockets; ++i) {
        tiles_[size_t(i)] = std::make_unique<CSocketTile>();
        // Every tick box, whichever one was clicked, makes TakeTicks re-read all the boxes.
        Bind(IDC_ST_TICK_FIRST + i, ui::BN_CLICKED, [this] { TakeTicks(); });
    }
}

CStationDlg::~CStationDlg() = default;

bool CStationDlg::OnInitDialog() {
    // The custom controls are attached before anything fills or refreshes them.
    SubclassDlgItem(IDC_ST_TOTALS, totals_);
    for (int i = 0; i < kStationSockets; ++i) SubclassDlgItem(IDC_ST_TILE_FIRST + i, *tiles_[size_t(i)]);
    CheckDlgButton(IDC_ST_REPEAT, host_.Settings().StationRepeat() ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    FillOffers();
    ApplyLanguage(host_.InterfaceLanguage());
    // From here on, Refresh is called by the totals control, at its pace.
    totals_.Start([this] { Refresh(); });
    return true;
}

bool CStationDlg::OnCommand(int id, uint16_t code) {
    // Tiles send BN_CLICKED through NotifyParent, and their ids map back to socket indexes.
    if (id >= IDC_ST_TILE_FIRST && id < IDC_ST_TILE_FIRST + kStationSockets && code == ui::BN_CLICKED) {
        OnTileClicked(size_t(id - IDC_ST_TILE_FIRST));
        return true;
    }
    return Dialog::OnCommand(id, code);
}

void CStationDlg::OnCancel() { OnBnClickedMainWindow(); }

void CStationDlg::OnBnClickedMainWindow() {
    if (station_.AnyRunning()) return;  // Stop All first: a socket never loses its board mid-pass
    host_.StationClosed();
}

void CStationDlg::FillOffers() {
    const std::vector<std::string> ticked = host_.Settings().StationSockets();
    // Offers keep the port list's order, and the ticked ports that are missing go after them.
    offers_.clear();
    for (const PortChoice& choice : ListPortChoices()) {
        SocketOffer offer;
        offer.choice = choice;
        offers_.push_back(offer);
    }
    // A socket ticked before stays offered (and ticked) while its port is away.
    for (const std::string& port : ticked) {
        bool listed = false;
        for (const SocketOffer& offer : offers_) listed = listed || offer.choice.port == port;
        if (listed) continue;
        SocketOffer offer;
        offer.choice.port = port;
        offer.listed = false;
        offers_.push_back(offer);
    }
    // No more than there are boxes: the ticked ones first.
    while (offers_.size() > size_t(kStationSockets)) {
        // Each pass drops the last offer that is not ticked. Only when all remaining offers are
        // ticked does the last one go. For example, 18 offers with 3 ticked lose the two last
        // unticked ones.
        auto drop = offers_.end();
        for (auto it = offers_.begin(); it != offers_.end(); ++it)
            if (std::find(ticked.begin(), ticked.end(), it->choice.port) == ticked.end()) drop = it;
        if (drop == offers_.end()) drop = offers_.end() - 1;
        offers_.erase(drop);
    }
    WordOffers();
    std::vector<std::string> sockets;
    for (size_t i = 0; i < size_t(kStationSockets); ++i) {
        const int id = IDC_ST_TICK_FIRST + int(i);
        const bool offered = i < offers_.size();
        ShowControl(id, offered);
        if (!offered) continue;
        // Tick boxes follow offers_ by index, so the box at index i stands for offers_[i].
        const bool on = std::find(ticked.begin(), ticked.end(), offers_[i].choice.port) != ticked.end();
        CheckDlgButton(id, on ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    }
    // The tiles keep the order the sockets were ticked in, whatever order the
    // port list finds them in today.
    for (const std::string& port : ticked)
        for (const SocketOffer& offer : offers_)
            if (offer.choice.port == port && std::find(sockets.begin(), sockets.end(), port) == sockets.end())
                sockets.push_back(port);
    // Ticked ports dropped in the trimming above get no socket. Resetting shownRunning_ makes
    // Refresh redo the enabling for the new sockets.
    station_.SetPorts(sockets);
    shownRunning_.reset();
    Refresh();
}

void CStationDlg::WordOffers() {
    for (size_t i = 0; i < offers_.size(); ++i) {
        SocketOffer& offer = offers_[i];
        // An offer no longer in the port list shows the NotTicked text with its port filled in.
        offer.label = offer.listed
                          ? platform::Utf8ToUtf16(offer.choice.port + "  " + PortChoiceText(offer.choice, language_))
                          : StationTextFill(station_text::NotTicked, language_, {offer.choice.port});
        offer.kind = Text(KindEntry(offer.choice.port, offer.choice.kind), language_);
        // Offers past the boxes get words but no box.
        if (i < size_t(kStationSockets)) SetDlgItemText(IDC_ST_TICK_FIRST + int(i), offer.label);
    }
}

void CStationDlg::TakeTicks() {
    // The boxes are disabled while a run is on, and this check also refuses changes coming from
    // any other path.
    if (station_.AnyRunning()) return;
    // The sockets still ticked keep their places; a new one goes last.
    std::vector<std::string> sockets;
    auto ticked = [&](const std::string& port) {
        for (size_t i = 0; i < offers_.size() && i < size_t(kStationSockets); ++i)
            if (offers_[i].choice.port == port) return IsDlgButtonChecked(IDC_ST_TICK_FIRST + int(i)) == ui::BST_CHECKED;
        return false;
    };
    // For example, sockets A, B with C newly ticked and B unticked give A, C.
    for (size_t i = 0; i < station_.Size(); ++i)
        if (ticked(station_.Socket(i).Port())) sockets.push_back(station_.Socket(i).Port());
    for (size_t i = 0; i < offers_.size() && i < size_t(kStationSockets); ++i)
        if (ticked(offers_[i].choice.port) && std::find(sockets.begin(), sockets.end(), offers_[i].choice.port) == sockets.end())
            sockets.push_back(offers_[i].choice.port);
    // The settings are written first, so the next FillOffers finds the same order.
    host_.Settings().SetStationSockets(sockets);
    station_.SetPorts(sockets);
    shownRunning_.reset();
    Refresh();
}

void CStationDlg::OnBnClickedRefresh() {
    if (!station_.AnyRunning()) FillOffers();
}

void CStationDlg::ApplyLanguage(int32_t language) {
    namespace st = station_text;
    language_ = language;
    SetWindowText(Text(st::Title, language));
    SetDlgItemText(IDC_ST_GROUP_SOCKETS, Text(st::Sockets, language));
    SetDlgItemText(IDC_ST_REFRESH, Text(st::Refresh, language));
    SetDlgItemText(IDC_ST_REPEAT, Text(st::Repeat, language));
    SetDlgItemText(IDC_ST_START_ALL, Text(st::StartAll, language));
    SetDlgItemText(IDC_ST_STOP_ALL, Text(st::StopAll, language));
    SetDlgItemText(IDC_ST_MAIN_WINDOW, Text(st::MainWindow, language));
    // The port list's words are in the language too; while sockets run,
    // their ports stay as they are and only the words change.
    if (station_.AnyRunning()) WordOffers();
    else FillOffers();
    Refresh();
}

std::shared_ptr<const StationJob> CStationDlg::RunJob() {
    std::u16string why;
    // On failure, the reason goes to the note and nothing starts.
    std::shared_ptr<StationJob> job = host_.JobForStation(why);
    if (!job) {
        SetDlgItemText(IDC_ST_NOTE, why);
        return nullptr;
    }
    // Asked once for the whole run, never for each board; No is at hand.
    std::optional<bool> lock = host_.DecidedLock();
    // The question defaults to No (second button). A recipe's decision skips it.
    if (!lock)
        lock = ui::MessageBox(std::u16string(AddedTextOf(added::LockQuestion, language_)),
                              ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2, {}, this) == ui::IDYES;
    job->lock = *lock;
    // The repeat box is read at start, so changing it later does not touch the running job.
    job->repeat = IsDlgButtonChecked(IDC_ST_REPEAT) == ui::BST_CHECKED;
    SetDlgItemText(IDC_ST_NOTE, u"");
    return job;
}

void CStationDlg::Start(std::optional<size_t> socket) {
    if (station_.Size() == 0) return;
    // A new job is made only when nothing runs. A socket started during a run joins run_ with the
    // same lock and repeat answers.
    if (!station_.AnyRunning()) {
        run_ = RunJob();
        if (!run_) return;
    }
    // A socket that already runs is started anyway and left to its own Start to decide.
    if (socket) station_.Socket(*socket).Start(run_);
    else station_.StartAll(run_);
    Refresh();
}

void CStationDlg::OnBnClickedStartAll() { Start(std::nullopt); }

void CStationDlg::OnBnClickedStopAll() {
    station_.StopAll();
    Refresh();
}

void CStationDlg::OnTileClicked(size_t socket) {
    // Clicks on tiles past the station's sockets are ignored.
    if (socket >= station_.Size()) return;
    if (station_.Socket(socket).Running()) {
        station_.Socket(socket).RequestStop();
        Refresh();
    } else {
        Start(socket);
    }
}

void CStationDlg::Refresh() {
    const bool running = station_.AnyRunning();
    // Controls change only when the running state flips, or after a reset of shownRunning_, not on
    // every timer tick.
    if (shownRunning_ != running) {
        shownRunning_ = running;
        // The sockets stay as they are while any of them runs.
        for (size_t i = 0; i < offers_.size() && i < size_t(kStationSockets); ++i)
            EnableControl(IDC_ST_TICK_FIRST + int(i), !running);
        EnableControl(IDC_ST_REFRESH, !running);
        EnableControl(IDC_ST_MAIN_WINDOW, !running);
        // With no sockets, the note says so. When the run ends, the note is cleared, which also
        // removes a RunJob reason.
        if (station_.Size() == 0) SetDlgItemText(IDC_ST_NOTE, Text(station_text::NoSockets, language_));
        else if (!running) SetDlgItemText(IDC_ST_NOTE, u"");
    }
    // Start All stays enabled during a run, to start sockets that stopped.
    EnableControl(IDC_ST_START_ALL, station_.Size() > 0);
    EnableControl(IDC_ST_STOP_ALL, running);
    // Fewer sockets, larger tiles: readable from across the line.
    if (laidOut_ != station_.Size()) {
        laidOut_ = station_.Size();
        for (size_t i = 0; i < laidOut_ && i < size_t(kStationSockets); ++i) {
            const TilePlace p = TilePlaceOf(i, laidOut_);
            MoveControl(IDC_ST_TILE_FIRST + int(i), p.x, p.y, p.width, p.height);
        }
    }
    for (size_t i = 0; i < size_t(kStationSockets); ++i) {
        const bool shown = i < station_.Size();
        ShowControl(IDC_ST_TILE_FIRST + int(i), shown);
        if (!shown) continue;
        TileContent content;
        content.port = platform::Utf8ToUtf16(station_.Socket(i).Port());
        // The kind comes from the offer with the same port. If no offer matches, it stays empty.
        for (const SocketOffer& offer : offers_)
            if (offer.choice.port == station_.Socket(i).Port()) content.kind = offer.kind;
        content.view = station_.Socket(i).View();
        content.language = language_;
        tiles_[i]->SetContent(content);
    }
    const Station::Totals sum = station_.Sum();
    totals_.SetContent({sum.passed, sum.failed, language_});
}

}  // namespace kelpie
