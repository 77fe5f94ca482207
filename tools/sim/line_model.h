// The serial line between the host's tty and the chip's UART, without any
// protocol: rates, what a receiver makes of a byte sent at another rate, and
// (in paced mode) how long each byte takes on the wire.
//
// A byte whose sender and receiver rates differ by more than a UART's
// tolerance arrives as Garble(byte): a fixed wrong byte, never the one sent
// and never one that means something to a boot ROM or its host. Nothing is
// dropped, so a count of received bytes still matches what was sent.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace sim {

using SimClock = std::chrono::steady_clock;

// A UART samples the middle of each bit; over the ten bits of an 8N1 frame,
// it keeps up with a sender that is at most this far off.
inline constexpr double kRateTolerance = 0.025;

// True when a receiver at receiverRate reads a byte sent at senderRate
// correctly. A rate of 0 (a line that is off) never agrees.
bool RatesAgree(double senderRate, double receiverRate);

// 0xE0 to 0xEF, never equal to the byte itself: what a framing error leaves.
uint8_t Garble(uint8_t byte);

// Start bit, 8 data bits, stop bit.
SimClock::duration ByteTime(double rate);

struct RxByte {
    uint8_t value = 0;
    double senderRate = 0;  // the host's tty rate when it was sent
    SimClock::time_point at{};
    bool garbled = false;
};

struct LineStats {
    uint64_t hostToChip = 0;  // bytes the host sent
    uint64_t chipToHost = 0;  // bytes the chip sent
    uint64_t garbledToChip = 0;
    uint64_t garbledToHost = 0;
    // The least time these bytes need on an 8N1 line, each at its sender's rate.
    double wireSeconds = 0;
};

class LineModel {
public:
    void SetPaced(bool paced) { paced_ = paced; }
    bool Paced() const { return paced_; }

    // The chip's UART rate; 0 while it auto-bauds, locking onto whatever
    // the sender uses.
    void SetChipRate(double rate) { chipRate_ = rate; }
    double ChipRate() const { return chipRate_; }

    // Host to chip. Bytes read from the host's side at `now`, sent at hostRate.
    void HostSent(std::span<const uint8_t> bytes, uint32_t hostRate, SimClock::time_point now);
    size_t RxQueued() const { return rx_.size(); }
    // When the wanted-th queued byte (or the last one, if fewer are queued)
    // has arrived at the chip; empty when nothing is queued.
    std::optional<SimClock::time_point> RxDueAt(size_t wanted) const;
    // The next byte that has arrived by `now`, as the chip's UART reads it.
    // One at a time: the chip may change its rate after any byte.
    std::optional<RxByte> TakeRx(SimClock::time_point now);

    // Chip to host. The bytes start no earlier than notBefore.
    void ChipSent(std::span<const uint8_t> bytes, SimClock::time_point notBefore);
    // Held bytes stay in the chip until released (tests use this to change
    // the host's rate between a request and its answer).
    void SetTransmitHold(bool hold) { hold_ = hold; }
    bool TransmitHold() const { return hold_; }
    std::optional<SimClock::time_point> TxDueAt() const;
    // The bytes that have reached the host by `now`, as a tty at hostRate reads them.
    std::vector<uint8_t> TakeTx(SimClock::time_point now, uint32_t hostRate);

    // Everything on the wire is lost (the board lost power).
    void Clear();
    const LineStats& Stats() const { return stats_; }

private:
    struct Pending {
        uint8_t value;
        double senderRate;
        SimClock::time_point due;
    };
    bool paced_ = false;
    bool hold_ = false;
    double chipRate_ = 0;
    std::deque<Pending> rx_;
    std::deque<Pending> tx_;
    SimClock::time_point rxLineFree_{};
    SimClock::time_point txLineFree_{};
    LineStats stats_;
};

}  // namespace sim
