/*
 * Checks requested rates against the ranges a part accepts. ProgrammingRates and HandshakeRates
 * choose a RateRange from the part's updatePath and the link kind. Takes tests a rate, and Text
 * describes the range inside RateProblem's refusal sentence.
 */
#include "tools/cli/options/rate_rules.h"

#include "host/texts/added_text.h"
#include "tools/cli/job/port_kind.h"

namespace cli {
namespace {

constexpr uint32_t kBootRomLowest = 1200;
constexpr uint32_t kBootRomHighest = 115200;
// The RAM loader's rate is one byte, in steps of 2400.
constexpr uint32_t kLoaderStep = 2400;
// 255 × 2400 = 612000, the highest rate the one-byte multiplier reaches.
constexpr uint32_t kLoaderHighest = 255 * kLoaderStep;
constexpr uint32_t kLoaderBootRate = 9600;

bool IsAdapterRate(uint32_t rate) {
    for (uint32_t r : kAdapterRates)
        if (r == rate) return true;
    return false;
}

std::string LinkName(int32_t linkKind) {
    return linkKind == LinkVB40 ? "the VB40" : linkKind == LinkVB60 ? "the VB60" : "a serial port";
}

}  // namespace

// With step 2400, 9600 passes and 10000 fails. With adapterList set, 1200 fails despite lying
// within 1200..115200.
bool RateRange::Takes(uint32_t rate) const {
    if (rate < lowest || rate > highest) return false;
    if (step != 0 && rate % step != 0) return false;
    return !adapterList || IsAdapterRate(rate);
}

std::string RateRange::Text(int32_t language) const {
    // Adapter ranges are listed rate by rate. For the loader path this gives "4800, 9600, 19200,
    // 38400, 57600, 115200", since 51200 and 102400 aren't multiples of 2400.
    if (adapterList) {
        std::string list;
        for (uint32_t r : kAdapterRates)
            if (Takes(r)) list += (list.empty() ? "" : ", ") + std::to_string(r);
        return list;
    }
    using namespace kelpie;
    const std::string span = AddedTextFill(added::RateSpan, language, {std::to_string(lowest), std::to_string(highest)});
    return step ? AddedTextFill(added::RateMultiples, language, {std::to_string(step), span}) : span;
}

RateRange ProgrammingRates(const Part& part, int32_t linkKind) {
    // Every link kind except LinkCom counts as an adapter, limiting rates to kAdapterRates.
    const bool adapter = linkKind != LinkCom;
    if (part.updatePath == 2) return {kLoaderStep, kLoaderHighest, kLoaderStep, adapter};
    return {kBootRomLowest, kBootRomHighest, 0, adapter};
}

RateRange HandshakeRates(const Part& part, int32_t linkKind) {
    // Fixed at 9600 over any link kind.
    if (part.updatePath == 2) return {kLoaderBootRate, kLoaderBootRate, 0, false};
    return {kBootRomLowest, kBootRomHighest, 0, linkKind != LinkCom};
}

std::string RateProblem(const Part& part, const std::string& port, int32_t checkRate, int32_t baudRate) {
    const int32_t linkKind = LinkKindOf(port);
    const RateRange programming = ProgrammingRates(part, linkKind);
    // Auto (0) is refused only for the loader path. Other parts skip the range check when given 0.
    if (baudRate == 0 && part.updatePath == 2)
        return "--baud auto: " + part.name + " is programmed through its RAM loader at the rate given; it takes " +
               programming.Text() + " over " + LinkName(linkKind);
    if (baudRate != 0 && !programming.Takes(uint32_t(baudRate)))
        return "--baud " + std::to_string(baudRate) + ": " + part.name + " takes " + programming.Text() +
               " over " + LinkName(linkKind);
    // The loader path's boot ROM always answers at its own rate, whatever is asked.
    if (part.updatePath == 2) return "";
    const RateRange handshake = HandshakeRates(part, linkKind);
    // Reached only for boot-ROM parts. For example, 2400 fails over an adapter because it isn't an
    // adapter rate.
    if (!handshake.Takes(uint32_t(checkRate)))
        return "--check-rate " + std::to_string(checkRate) + ": " + part.name + " is found at " +
               handshake.Text() + " over " + LinkName(linkKind);
    return "";
}

}  // namespace cli
