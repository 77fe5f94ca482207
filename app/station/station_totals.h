// The station's totals and its yield in large figures, across the top of the
// station view. Its timer is the view's pace: each tick reads the sockets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/custom_window.h"

namespace kelpie {

struct TotalsContent {
    uint32_t passed = 0;
    uint32_t failed = 0;
    int32_t language = 0;
    friend bool operator==(const TotalsContent&, const TotalsContent&) = default;
};

// "Boards 12   Passed 11   Failed 1" and "Yield 91.7 %" ("Yield -" before any board).
std::u16string TotalsLine(const TotalsContent& content);
std::u16string YieldLine(const TotalsContent& content);

class CStationTotals : public ui::CustomWindow {
public:
    static constexpr uint32_t kTickTimer = 1;
    static constexpr uint32_t kTickMs = 100;

    void SetContent(const TotalsContent& content);
    const TotalsContent& Content() const { return content_; }
    // Called on every tick of the timer, which runs from Start on.
    void Start(std::function<void()> tick);

    void OnPaint(ui::PaintSurface& surface) override;
    void OnTimer(uint32_t id) override;

private:
    TotalsContent content_;
    std::function<void()> tick_;
};

}  // namespace kelpie
