#include "tools/sim/target_config.h"

namespace sim {

std::vector<uint8_t> DefaultInfoBlock() {
    std::vector<uint8_t> block(256);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 37 + 11);
    return block;
}

}  // namespace sim
