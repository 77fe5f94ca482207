/*
 * Runs the wire. Each direction keeps a queue of bytes, each stamped with its sender's rate and
 * the time it has fully arrived, plus a line-free time so that a new burst starts after the last
 * one. Whether the rates agree is judged when a byte is taken, against the receiver's rate at that
 * moment. A rate change made between sending and taking therefore still garbles bytes. Stats count
 * bytes and the least wire time as they are queued.
 */
#include "tools/sim/line_model.h"

#include <algorithm>
#include <cmath>

namespace sim {

bool RatesAgree(double senderRate, double receiverRate) {
    if (senderRate <= 0 || receiverRate <= 0) return false;
    // The tolerance is relative to the receiver: at 9600, senders from 9360 to 9840 are read
    // correctly.
    return std::fabs(senderRate - receiverRate) <= kRateTolerance * receiverRate;
}

// Sets the top three bits and puts the byte plus one in the low four, so 0x4F gives 0xE0 and 0xE3
// gives 0xE4. The low nibble therefore differs from the original's.
uint8_t Garble(uint8_t byte) { return uint8_t(0xE0 | ((byte + 1) & 0x0F)); }

SimClock::duration ByteTime(double rate) {
    if (rate <= 0) return SimClock::duration::zero();
    // Ten bit times, so at 9600 one byte takes about 1.04 ms.
    return std::chrono::duration_cast<SimClock::duration>(std::chrono::duration<double>(10.0 / rate));
}

void LineModel::HostSent(std::span<const uint8_t> bytes, uint32_t hostRate, SimClock::time_point now) {
    const SimClock::duration each = paced_ ? ByteTime(hostRate) : SimClock::duration::zero();
    // New bytes queue behind those still on the line, each due one byte time after the previous
    // one. Unpaced, every byte is due at once.
    SimClock::time_point t = std::max(rxLineFree_, now);
    for (uint8_t b : bytes) {
        t += each;
        rx_.push_back({b, double(hostRate), t});
    }
    rxLineFree_ = t;
    stats_.hostToChip += bytes.size();
    if (hostRate > 0) stats_.wireSeconds += double(bytes.size()) * 10.0 / hostRate;
}

std::optional<SimClock::time_point> LineModel::RxDueAt(size_t wanted) const {
    if (rx_.empty()) return std::nullopt;
    // A wanted count of 0 is treated as 1, and past the end of the queue the last byte's time is
    // used.
    const size_t index = std::min(std::max<size_t>(wanted, 1), rx_.size()) - 1;
    return rx_[index].due;
}

std::optional<RxByte> LineModel::TakeRx(SimClock::time_point now) {
    if (rx_.empty() || rx_.front().due > now) return std::nullopt;
    const Pending p = rx_.front();
    rx_.pop_front();
    RxByte out{p.value, p.senderRate, p.due, false};
    // An auto-bauding UART measures the sender and reads it whatever its rate.
    if (chipRate_ != 0 && !RatesAgree(p.senderRate, chipRate_)) {
        out.value = Garble(p.value);
        out.garbled = true;
        ++stats_.garbledToChip;
    }
    return out;
}

void LineModel::ChipSent(std::span<const uint8_t> bytes, SimClock::time_point notBefore) {
    const SimClock::duration each = paced_ ? ByteTime(chipRate_) : SimClock::duration::zero();
    SimClock::time_point t = std::max(txLineFree_, notBefore);
    for (uint8_t b : bytes) {
        t += each;
        tx_.push_back({b, chipRate_, t});
    }
    txLineFree_ = t;
    stats_.chipToHost += bytes.size();
    if (chipRate_ > 0) stats_.wireSeconds += double(bytes.size()) * 10.0 / chipRate_;
}

std::optional<SimClock::time_point> LineModel::TxDueAt() const {
    if (tx_.empty() || hold_) return std::nullopt;
    return tx_.front().due;
}

std::vector<uint8_t> LineModel::TakeTx(SimClock::time_point now, uint32_t hostRate) {
    std::vector<uint8_t> out;
    // A hold stops delivery even of bytes already due, and they keep their original due times.
    while (!hold_ && !tx_.empty() && tx_.front().due <= now) {
        const Pending p = tx_.front();
        tx_.pop_front();
        if (RatesAgree(p.senderRate, hostRate)) {
            out.push_back(p.value);
        } else {
            out.push_back(Garble(p.value));
            ++stats_.garbledToHost;
        }
    }
    return out;
}

void LineModel::Clear() {
    rx_.clear();
    tx_.clear();
    // The next burst can start at once, since no earlier bytes are in the way.
    rxLineFree_ = txLineFree_ = SimClock::time_point{};
}

}  // namespace sim
