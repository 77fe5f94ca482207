// A virtual target with a host client on its port, and the steps every test
// needs to reach the command phase.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <vector>

#include "host_client.h"
#include "tools/sim/line_model.h"
#include "tools/sim/virtual_target.h"

namespace simtest {

using namespace std::chrono_literals;

// Long enough for any machine; the waits end as soon as the thing happens.
inline constexpr auto kWait = 10s;
inline constexpr int kWaitMs = 10000;

inline sim::TargetConfig Config(const char* part = "RZ-310") {
    sim::TargetConfig c;
    c.part = part;
    return c;
}

struct TargetSession {
    explicit TargetSession(const sim::TargetConfig& config, uint32_t rate = 9600)
        : target(config), host(target.PortPath(), rate) {}

    // Sync and identity; returns the identity reply (with the customer byte if any).
    std::vector<uint8_t> Connect(size_t identityBytes = 6) {
        host.Send(kSync);
        const std::vector<uint8_t> sync = host.Receive(4, kWaitMs);
        EXPECT_EQ(sync.size(), 4u);
        host.Send(kIdentityRequest);
        return host.Receive(identityBytes, kWaitMs);
    }
    // Sends a frame and reads its one reply byte (-1 when none came in time).
    int Command(const std::vector<uint8_t>& frame) {
        host.Send(frame);
        const std::vector<uint8_t> reply = host.Receive(1, kWaitMs);
        return reply.empty() ? -1 : reply[0];
    }
    // Waits until the chip has taken in everything the host sent so far.
    bool Settled() { return target.WaitForReceived(size_t(host.Written()), kWait); }
    // Bytes the chip has put on the line so far.
    uint64_t Sent() const { return target.Stats().chipToHost; }

    sim::VirtualTarget target;
    HostClient host;
};

inline uint8_t Sum(const std::vector<uint8_t>& bytes) {
    return uint8_t(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

inline std::vector<uint8_t> Concat(std::initializer_list<uint8_t> head, const std::vector<uint8_t>& tail) {
    std::vector<uint8_t> out(head.size() + tail.size());
    std::copy(head.begin(), head.end(), out.begin());
    std::copy(tail.begin(), tail.end(), out.begin() + long(head.size()));
    return out;
}

// Program blocks as a host builds them: header and data.
inline std::vector<uint8_t> OldFormBlock(uint32_t address, std::vector<uint8_t> data, int sumAdjust = 0) {
    data.resize(2048, 0xFF);
    return Concat({0x5A, 0x02, uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8),
                   uint8_t(address), uint8_t(Sum(data) + sumAdjust), 0x69},
                  data);
}

inline std::vector<uint8_t> NewFormBlock(uint32_t address, const std::vector<uint8_t>& data, int sumAdjust = 0) {
    const uint32_t n = uint32_t(data.size());
    return Concat({0x5A, 0x02, uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16),
                   uint8_t(address >> 24), uint8_t(Sum(data) + sumAdjust), 0x69, uint8_t(n), uint8_t(n >> 8),
                   uint8_t(n >> 16), uint8_t(n >> 24)},
                  data);
}

inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed = 1) {
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) out[i] = uint8_t(i * 13 + seed + (i >> 8));
    return out;
}

inline size_t CountEvents(const sim::EventLog& log, sim::EventKind kind) {
    return size_t(std::count_if(log.begin(), log.end(), [&](const sim::Event& e) { return e.kind == kind; }));
}

}  // namespace simtest
