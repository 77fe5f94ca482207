/*
 * Builds the totals line and the yield line from a TotalsContent and paints them across the
 * window, the totals on the left and the yield right-aligned in a larger font. SetContent repaints
 * only on change, and Start sets a timer whose every tick calls the given function.
 */
#include "app/station/station_totals.h"

#include <cstdio>

#include "host/texts/station_text.h"
#include "platform/ui/font.h"

namespace kelpie {

std::u16string TotalsLine(const TotalsContent& c) {
    // Boards is passed plus failed; all three figures fill the language's totals text.
    return StationTextFill(station_text::Totals, c.language,
                           {std::to_string(c.passed + c.failed), std::to_string(c.passed), std::to_string(c.failed)});
}

std::u16string YieldLine(const TotalsContent& c) {
    const uint32_t boards = c.passed + c.failed;
    // No boards gives the no-yield text and avoids dividing by zero.
    if (boards == 0) return std::u16string(StationTextOf(station_text::NoYield, c.language));
    char figure[16];
    // One decimal, e.g. 11 passed of 12 gives 91.7.
    std::snprintf(figure, sizeof figure, "%.1f", 100.0 * c.passed / boards);
    return StationTextFill(station_text::Yield, c.language, {figure});
}

void CStationTotals::SetContent(const TotalsContent& content) {
    // Equal content skips Invalidate, so the 100 ms tick repaints only when a count or the
    // language changed.
    if (content == content_) return;
    content_ = content;
    Invalidate();
}

void CStationTotals::Start(std::function<void()> tick) {
    tick_ = std::move(tick);
    SetTimer(kTickTimer, kTickMs);
}

void CStationTotals::OnTimer(uint32_t id) {
    if (id == kTickTimer && tick_) tick_();
}

void CStationTotals::OnPaint(ui::PaintSurface& s) {
    const ui::Rect all = ClientRect();
    s.FillRect(all, ui::Rgb(250, 250, 250));
    ui::Font f = ui::SystemUiFont();
    f.bold = true;
    f.pointSize = 16;
    s.SelectFont(f);
    const int top = (all.Height() - s.Metrics().height) / 2;
    s.DrawString({8, top}, TotalsLine(content_), ui::Rgb(33, 33, 33));
    const std::u16string yield = YieldLine(content_);
    f.pointSize = 20;
    s.SelectFont(f);
    // Right-aligned 8 pixels from the edge, measured with the 20-point font now selected.
    const int x = all.right - 8 - ui::StringWidth(f, yield);
    s.DrawString({x, (all.Height() - s.Metrics().height) / 2}, yield, ui::Rgb(21, 101, 192));
}

}  // namespace kelpie
