// What both backends do when a window's client size changes: a size change
// may show or hide a scroll bar, which changes the size again. Those are
// handled in turn, not nested, and a bar that would flicker forever is given
// up on after a few rounds.
#pragma once

namespace ui::detail {

class SizeDispatch {
public:
    // Calls onSize (and again for each change it caused) unless a call is
    // already running, which then picks the new size up; stops when
    // stillThere() turns false.
    template <typename OnSize, typename StillThere>
    void Run(OnSize onSize, StillThere stillThere) {
        if (inSize_) {
            pending_ = true;
            return;
        }
        inSize_ = true;
        for (int round = 0; round < 4; ++round) {
            pending_ = false;
            onSize();
            if (!pending_ || !stillThere()) break;
        }
        inSize_ = false;
    }

private:
    bool inSize_ = false;
    bool pending_ = false;
};

}  // namespace ui::detail
