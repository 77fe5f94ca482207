// The sparse image of the largest boot-ROM part, and the update that leaves
// its blank blocks out, for the benchmarks that time it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kelpie_api.h"
#include "largest_boot_rom_update.h"

namespace bench {

// The same part with 4 KiB of code at 0 and 2 KiB in its data area at 0x20000
// ("code.bin data.bin@data"), the rest 0xFF: 3 of its 65 blocks carry data.
inline std::vector<uint8_t> SparseBootRomImage() {
    std::vector<uint8_t> image(0x20800, 0xFF);
    const std::vector<uint8_t> dense = LargestBootRomImage();
    std::copy(dense.begin(), dense.begin() + 4096, image.begin());
    std::copy(dense.begin() + 0x20000, dense.end(), image.begin() + 0x20000);
    return image;
}

// KelpieUpdate leaving out the blank blocks, with the counts as counters.
inline int32_t UpdateSkippingBlanks(JobRequest* job, benchmark::State& state) {
    KelpieUpdateOptions options{sizeof(KelpieUpdateOptions), KelpieUpdateSkipBlank, 0, 0};
    const int32_t result = KelpieUpdate(job, &options);
    state.counters["sent"] = options.blocksSent;
    state.counters["skipped"] = options.blocksSkipped;
    return result;
}

}  // namespace bench
