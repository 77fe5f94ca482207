/*
 * Turns a socket's view into the three lines a tile shows, then paints them. WordsOf chooses the
 * words for each phase and result. LookOf picks a colour pair that agrees with those words.
 * OnPaint scales fonts to the tile's size and draws port, kind, state, an optional progress bar,
 * detail and counts. SetContent repaints only when the content differs, and a mouse-up, Space or
 * Return notifies the parent as a button click.
 */
#include "app/station/socket_tile.h"

#include <algorithm>

#include "host/texts/result_text.h"
#include "host/texts/station_text.h"
#include "platform/ui/font.h"
#include "platform/utf.h"

namespace kelpie {
namespace {

using ui::Rgb;

// The background and text colour pair a tile is painted with.
struct Look {
    ui::Color back;
    ui::Color text;
};

// The colour goes with the words, never instead of them.
Look LookOf(const SocketView& v) {
    // While waiting for the next board, a nonzero result is the last board's. Pass shows in the
    // same green as the Pass phase, and any other nonzero result in the Fail red.
    const bool lastPassed = v.phase == SocketPhase::Waiting && v.result == ResultPass;
    const bool lastFailed = v.phase == SocketPhase::Waiting && v.result != 0 && v.result != ResultPass;
    if (v.phase == SocketPhase::Pass || lastPassed) return {Rgb(46, 125, 50), Rgb(255, 255, 255)};
    if (v.phase == SocketPhase::Fail || lastFailed) return {Rgb(198, 40, 40), Rgb(255, 255, 255)};
    // Reached only when no pass or fail colour applied, so Waiting here means no result yet. Every
    // working phase falls to the default blue.
    switch (v.phase) {
        case SocketPhase::Idle: return {Rgb(238, 238, 238), Rgb(33, 33, 33)};
        case SocketPhase::Stopped: return {Rgb(189, 189, 189), Rgb(33, 33, 33)};
        case SocketPhase::Waiting: return {Rgb(255, 224, 130), Rgb(33, 33, 33)};
        default: return {Rgb(144, 202, 249), Rgb(13, 33, 64)};
    }
}

std::u16string Text(int32_t entry, int32_t language) { return std::u16string(StationTextOf(entry, language)); }

// Port trouble text is kept in two slots: slot 0 for language 0 and slot 1 for every other
// language. It replaces the generic words only for a failed port open, and only when it is not
// empty.
std::u16string ResultWords(const SocketView& v, int32_t language) {
    using namespace station_text;
    if (v.result == ResultComOpenFailed && !v.portTrouble[language == 0 ? 0 : 1].empty())
        return platform::Utf8ToUtf16(v.portTrouble[language == 0 ? 0 : 1]);
    std::u16string words = ResultTextAlways(v.result, JobColumn::Update, language);
    if (v.portGone) words += u": " + Text(PortGone, language);
    return words;
}

}  // namespace

// Every phase sets the state line. The detail line defaults to the click hint, unless a stop is
// pending or the phase gave its own detail.
TileWords WordsOf(const TileContent& c) {
    using namespace station_text;
    const SocketView& v = c.view;
    const int32_t lang = c.language;
    TileWords w;
    const std::u16string click = Text(v.running ? ClickToStop : ClickToStart, lang);
    switch (v.phase) {
        case SocketPhase::Idle: w.state = Text(Idle, lang); break;
        case SocketPhase::Waiting:
            // The last board's result stays until the next board answers.
            if (v.result == ResultPass) w.state = Text(Pass, lang);
            else if (v.result != 0) w.state = Text(Fail, lang) + u": " + ResultWords(v, lang);
            else w.state = Text(Waiting, lang);
            // With a last result on the state line, the detail says the socket is waiting again.
            if (v.result != 0) w.detail = Text(Waiting, lang);
            break;
        case SocketPhase::Handshake: w.state = Text(Handshake, lang); break;
        case SocketPhase::Loader: w.state = Text(Loader, lang); break;
        case SocketPhase::Erasing: w.state = Text(Erasing, lang); break;
        case SocketPhase::Programming: w.state = StationTextFill(Programming, lang, {std::to_string(v.percent)}); break;
        case SocketPhase::Verifying: w.state = Text(Verifying, lang); break;
        case SocketPhase::OptionWords: w.state = Text(OptionWords, lang); break;
        case SocketPhase::Locking: w.state = Text(Locking, lang); break;
        case SocketPhase::Pass: w.state = Text(Pass, lang); break;
        case SocketPhase::Fail:
            w.state = Text(Fail, lang);
            w.detail = ResultWords(v, lang);
            break;
        case SocketPhase::Stopped: w.state = Text(Stopped, lang); break;
    }
    // A pending stop overrides any detail, including a failure's reason.
    if (v.stopping) w.detail = Text(Stopping, lang);
    else if (w.detail.empty()) w.detail = click;
    w.counts = StationTextFill(Counts, lang, {std::to_string(v.passed), std::to_string(v.failed)});
    return w;
}

void CSocketTile::SetContent(const TileContent& content) {
    // TileContent compares all its fields, so a timer refresh with nothing changed causes no
    // repaint.
    if (content == content_) return;
    content_ = content;
    Invalidate();
}

// Other keys return false so they keep their usual handling.
bool CSocketTile::OnKeyDown(ui::Key key) {
    if (key != ui::Key::Space && key != ui::Key::Return) return false;
    NotifyParent(ui::BN_CLICKED);
    return true;
}

void CSocketTile::OnPaint(ui::PaintSurface& s) {
    const ui::Rect all = ClientRect();
    const Look look = LookOf(content_.view);
    s.FillRect(all, look.back);
    // A frame: thicker where the keyboard is.
    const int frame = HasFocus() ? 3 : 1;
    const ui::Color edge = Rgb(66, 66, 66);
    s.FillRect({all.left, all.top, all.right, all.top + frame}, edge);
    s.FillRect({all.left, all.bottom - frame, all.right, all.bottom}, edge);
    s.FillRect({all.left, all.top, all.left + frame, all.bottom}, edge);
    s.FillRect({all.right - frame, all.top, all.right, all.bottom}, edge);

    // The words grow with the tile; sixteen sockets give the smallest.
    const double scale = std::clamp(std::min(all.Width() / 205.0, all.Height() / 135.0), 1.0, 3.0);
    const ui::Font base = ui::SystemUiFont();
    auto font = [&](int points, bool bold) {
        ui::Font f = base;
        f.pointSize = int(points * scale);
        f.bold = bold;
        return f;
    };
    const int pad = int(8 * scale);
    s.SetClip({all.left + frame, all.top + frame, all.right - frame, all.bottom - frame});
    int y = pad - 2;
    // A long state or reason takes a smaller size rather than leave the tile.
    const int room = all.Width() - 2 * pad;
    auto fit = [&](const std::u16string& text, ui::Font f) {
        while (f.pointSize > 7 && ui::StringWidth(f, text) > room) --f.pointSize;
        return f;
    };
    auto line = [&](const std::u16string& text, const ui::Font& f) {
        s.SelectFont(fit(text, f));
        s.DrawString({pad, y}, text, look.text);
        y += s.Metrics().height;
    };
    const TileWords words = WordsOf(content_);
    line(content_.port, font(11, true));
    line(content_.kind, font(9, false));
    y += int(4 * scale);
    line(words.state, font(15, true));
    if (content_.view.phase == SocketPhase::Programming) {
        const int width = room;
        // The bar sits just below the state line and spans the text room. Its fill is clamped to
        // 0–100 percent, so 45% of a 200-wide room fills 90.
        const ui::Rect bar{pad, y + 2, pad + width, y + 2 + int(6 * scale)};
        s.FillRect(bar, Rgb(255, 255, 255));
        s.FillRect({bar.left, bar.top, bar.left + width * std::clamp(content_.view.percent, 0, 100) / 100, bar.bottom},
                   Rgb(21, 101, 192));
        y += 4 + int(6 * scale);
    }
    line(words.detail, font(10, false));
    s.SelectFont(fit(words.counts, font(11, true)));
    // The counts are pinned to the bottom edge, whatever height the lines above took.
    s.DrawString({pad, all.bottom - pad - s.Metrics().height}, words.counts, look.text);
    s.ClearClip();
}

}  // namespace kelpie
