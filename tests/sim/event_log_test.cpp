// Event descriptions as kelpie-sim prints them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tools/sim/event_log.h"

namespace {

using namespace std::chrono_literals;

// Walks the kinds numbered 0 through HostRateChanged. Each name must differ from the fallback "?"
// and from every other name.
TEST(EventLog, EveryKindHasItsOwnName) {
    std::set<std::string> names;
    for (int k = 0; k <= int(sim::EventKind::HostRateChanged); ++k) {
        const std::string name = sim::EventKindName(sim::EventKind(k));
        EXPECT_NE(name, "?");
        EXPECT_TRUE(names.insert(name).second) << name;
    }
}

// Each line shows milliseconds since start with three decimals, right-aligned. A block event adds
// its index, a five-digit hex address, its length, the checksum state and the reply; a finished
// event shows its name alone.
TEST(EventLog, OneLinePerEvent) {
    const auto start = std::chrono::steady_clock::time_point{};
    sim::Event block;
    block.kind = sim::EventKind::Block;
    block.at = start + 1500us;
    block.address = 0x1000;
    block.length = 904;
    block.blockIndex = 2;
    block.ok = false;
    block.value = 0x02;
    EXPECT_EQ(sim::Describe(block, start), "     1.500 ms  block                #2 at 0x01000, 904 bytes, sum bad, reply 0x02");
    sim::Event finished;
    finished.kind = sim::EventKind::Finished;
    finished.at = start + 2ms;
    EXPECT_EQ(sim::Describe(finished, start), "     2.000 ms  finished");
}

}  // namespace
