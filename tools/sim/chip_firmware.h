// What the line hands bytes to: the program running on the simulated chip.
// The path-1 boot ROM is one; a chip whose ROM loads a RAM program is another.
#pragma once

#include <cstddef>

#include "tools/sim/line_model.h"

namespace sim {

class ChipFirmware {
public:
    virtual ~ChipFirmware() = default;
    virtual void OnByte(const RxByte& byte) = 0;
    // How many more bytes it takes in before it can act; the line may hand
    // them over together.
    virtual size_t BytesWanted() const = 0;
    virtual void Repower(bool freshBoard, SimClock::time_point now) = 0;
};

}  // namespace sim
