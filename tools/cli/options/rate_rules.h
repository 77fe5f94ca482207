// Which rates a part can be programmed and found at over a kind of link.
// A rate outside them never works (the chip cannot make it, a rate byte
// cannot hold it, the adapter has no such setting) and would only end in a
// wait without end or a misleading error, so it is refused before the first
// frame.
#pragma once

#include <cstdint>
#include <string>

#include "tools/cli/options/catalogue.h"

namespace cli {

// The rates of the two bridge adapters.
inline constexpr uint32_t kAdapterRates[] = {4800, 9600, 19200, 38400, 51200, 57600, 102400, 115200};

struct RateRange {
    uint32_t lowest = 0;
    uint32_t highest = 0;
    uint32_t step = 0;         // rates are multiples of this; 0: any rate in between
    bool adapterList = false;  // only the adapter's own rates, within lowest..highest
    bool Takes(uint32_t rate) const;
    // e.g. "1200 to 115200", "multiples of 2400 from 2400 to 612000", in
    // English (language 0) or Chinese.
    std::string Text(int32_t language = 0) const;
};

// The programming rate (--baud) a part takes over a link kind.
RateRange ProgrammingRates(const Part& part, int32_t linkKind);
// The handshake rate (--check-rate); parts programmed through their RAM
// loader ignore it (their boot ROM always answers at 9600).
RateRange HandshakeRates(const Part& part, int32_t linkKind);

// Empty when the rates can be used with the part on this port, else a
// sentence that names the range the part takes. A programming rate of 0 is
// "auto".
std::string RateProblem(const Part& part, const std::string& port, int32_t checkRate, int32_t baudRate);

}  // namespace cli
