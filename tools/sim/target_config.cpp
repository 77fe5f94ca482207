/*
 * Helpers for fault lists and the default information block.
 */
#include "tools/sim/target_config.h"

namespace sim {

std::optional<Fault> TakeFault(std::vector<Fault>& faults, Fault::On on, uint8_t command, uint32_t blockIndex) {
    for (Fault& f : faults) {
        if (f.on != on || f.times == 0) continue;
        if (on == Fault::On::Command && f.command != command) continue;
        if (on == Fault::On::Block && f.blockIndex != blockIndex) continue;
        // An arrival that only spends skip moves on, so a later matching fault may still fire on
        // it. The returned copy already has times counted down.
        if (f.skip > 0) {
            --f.skip;
            continue;
        }
        --f.times;
        return f;
    }
    return std::nullopt;
}

Fault FaultOn(Fault::On on, FaultAction action, uint8_t command, uint32_t blockIndex) {
    Fault f;
    f.on = on;
    f.action = action;
    f.command = command;
    f.blockIndex = blockIndex;
    return f;
}

std::vector<uint8_t> DefaultInfoBlock() {
    std::vector<uint8_t> block(256);
    // 37 is odd, so the 256 bytes take every value once: 11, 48, 85, and so on.
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 37 + 11);
    return block;
}

}  // namespace sim
