#include "tools/cli/output/inexact_rate.h"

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
    if (linkKind == LinkCom)
        for (uint32_t r : kCommonRates) consider(r);
    else
        for (uint32_t r : kAdapterRates) consider(r);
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
