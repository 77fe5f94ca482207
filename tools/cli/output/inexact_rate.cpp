#include "tools/cli/output/inexact_rate.h"

#include <algorithm>
#include <cstdio>

#include "host/texts/added_text.h"
#include "tools/cli/options/rate_rules.h"

namespace cli {
namespace {

// The rates people ask a serial port for.
constexpr uint32_t kCommonRates[] = {1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 76800, 115200};

std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

constexpr uint32_t kRound = 1000;
constexpr uint32_t kLowest = 1200;
constexpr uint32_t kHighest = 115200;

// A multiple of 1000 baud, the nearest to `asked` in `direction` (-1, +1)
// that the clock makes within a UART's tolerance, or the common rate made
// by the same divisor; 0 when there is none.
uint32_t NearestRoundRate(int32_t partIndex, const KelpieIdentity& id, uint32_t asked, int direction) {
    const uint32_t highest = std::min(kHighest, id.maxBaud);
    int64_t r = direction < 0 ? int64_t(asked - 1) / kRound * kRound : (int64_t(asked) / kRound + 1) * kRound;
    for (; r >= kLowest && r <= highest; r += direction * int64_t(kRound)) {
        uint32_t made = 0;
        if (!KelpieRateMade(partIndex, id.clockHz, uint32_t(r), &made)) continue;
        for (uint32_t common : kCommonRates) {
            uint32_t same = 0;
            if (common <= highest && (direction < 0 ? common < asked : common > asked) &&
                KelpieRateMade(partIndex, id.clockHz, common, &same) && same == made)
                return common;
        }
        return uint32_t(r);
    }
    return 0;
}

}  // namespace

std::string InexactRateText(const KelpieIdentity& id, int32_t partIndex, int32_t linkKind, uint32_t baudRate,
                            int32_t language) {
    if (!id.found || id.updatePath != 1 || baudRate == 0 || id.clockHz == 0) return "";
    uint32_t made = 0;
    if (KelpieRateMade(partIndex, id.clockHz, baudRate, &made) || made == 0) return "";
    uint32_t below = 0, above = 0;
    auto consider = [&](uint32_t rate) {
        uint32_t m = 0;
        if (rate > id.maxBaud || !KelpieRateMade(partIndex, id.clockHz, rate, &m)) return;
        if (rate < baudRate && rate > below) below = rate;
        if (rate > baudRate && (above == 0 || rate < above)) above = rate;
    };
    if (linkKind == LinkCom) {
        // A serial port takes any rate: the nearest round ones that work on
        // either side, each shown as the common rate of the same divisor
        // where there is one.
        below = NearestRoundRate(partIndex, id, baudRate, -1);
        above = NearestRoundRate(partIndex, id, baudRate, +1);
    } else {
        for (uint32_t r : kAdapterRates) consider(r);
    }
    const double off = (double(made) - double(baudRate)) * 100.0 / double(baudRate);
    std::string out = kelpie::AddedTextFill(kelpie::added::InexactRate, language,
                                            {std::to_string(baudRate), Fixed(id.clockHz / 1e6, 4), std::to_string(made),
                                             Fixed(off < 0 ? -off : off, 1)});
    if (below || above) {
        const std::string rates = below && above ? std::to_string(below) + ", " + std::to_string(above)
                                  : below        ? std::to_string(below)
                                                 : std::to_string(above);
        out += kelpie::AddedTextFill(kelpie::added::NearestRates, language, {rates});
    }
    return out;
}

}  // namespace cli
