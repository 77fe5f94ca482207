// A simulated chip on a real pseudo-terminal, serving on its own thread from
// construction to destruction. The host opens PortPath() as its serial port
// (or points an adapter library at it) and talks to the chip's boot ROM;
// tests change knobs while it runs, read back what the chip holds and saw,
// and wait on its events instead of sleeping.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/sim/boot_rom.h"
#include "tools/sim/chip_firmware.h"
#include "tools/sim/chip_uart.h"
#include "tools/sim/event_log.h"
#include "tools/sim/line_model.h"
#include "tools/sim/pty_endpoint.h"
#include "tools/sim/target_config.h"

namespace sim {

// What a waiting condition may look at; valid only during the call.
struct TargetView {
    const EventLog& events;
    const std::vector<uint8_t>& received;
    bool isProtected;
    uint32_t sessions;
    uint32_t finishes;
    double chipRate;
    uint32_t hostRate;
};

class VirtualTarget {
public:
    explicit VirtualTarget(const TargetConfig& config);
    ~VirtualTarget();
    VirtualTarget(const VirtualTarget&) = delete;
    VirtualTarget& operator=(const VirtualTarget&) = delete;

    // False when the part is unknown, or no pseudo-terminal or emulator
    // could be had; Error() says which.
    bool Ok() const { return running_; }
    const std::string& Error() const { return error_; }
    const std::string& PortPath() const { return pty_.SlavePath(); }
    const ChipSpec* Chip() const { return chip_; }
    SimClock::time_point StartTime() const { return start_; }

    // Knobs that may change while it runs.
    void SetSilent(bool silent);
    void SetFaults(std::vector<Fault> faults);
    void AddFault(const Fault& fault);
    void SetReplyDelay(uint32_t ms);
    void SetPaced(bool paced);
    void SetFreshBoardAfterFinish(bool fresh);
    void SetInfoBlock(std::vector<uint8_t> block);
    void SetSyncNoise(std::vector<uint8_t> noise);
    // Held answers stay in the chip until released.
    void SetTransmitHold(bool hold);
    // Power off and on: the boot ROM waits for sync again; bytes on the wire are lost.
    void Repower(bool freshBoard = false);
    // The port disappears, as when a USB adapter or cable is pulled: the host's
    // side of the line hangs up. Returns once it has; for good.
    void Unplug();
    bool Unplugged() const;
    // Forgets the events and received bytes so far, so that a long run of
    // boards does not keep them all; waits then look at what follows.
    void ClearHistory();

    // Read-back.
    TargetConfig Config() const;  // the knobs now; faults with the times left
    std::vector<uint8_t> Flash() const;
    bool Protected() const;
    // The option words of a chip that has them (RZ-510), else empty.
    std::vector<uint32_t> OptionWords() const;
    std::optional<uint8_t> ResetByte() const;
    // Every byte the chip's UART read, garbage included, in order.
    std::vector<uint8_t> Received() const;
    EventLog Events() const;
    uint32_t SessionCount() const;  // syncs answered
    uint32_t FinishCount() const;   // sessions ended by the finish bytes
    double ChipRate() const;        // 0 while auto-bauding
    uint32_t HostRate() const;
    LineStats Stats() const;

    // Waiting: true as soon as the condition holds, false after the timeout.
    bool WaitUntil(const std::function<bool(const TargetView&)>& condition,
                   std::chrono::milliseconds timeout) const;
    // The occurrence-th event of this kind (counting from 1 since the start).
    std::optional<Event> WaitForEvent(EventKind kind, std::chrono::milliseconds timeout,
                                      size_t occurrence = 1) const;
    bool WaitForReceived(size_t count, std::chrono::milliseconds timeout) const;

private:
    class Uart : public ChipUart {
    public:
        explicit Uart(VirtualTarget& owner) : owner_(owner) {}
        double Rate() const override { return owner_.line_.ChipRate(); }
        void SetRate(double rate) override { owner_.line_.SetChipRate(rate); }
        void Send(std::span<const uint8_t> bytes, std::chrono::milliseconds delay) override {
            owner_.line_.ChipSent(bytes, owner_.feedTime_ + delay);
        }

    private:
        VirtualTarget& owner_;
    };

    void Serve();
    void Wake();
    TargetView View() const;
    // Runs the change under the lock, then lets the serving thread look again.
    template <typename Change>
    void Adjust(Change change) {
        {
            std::lock_guard lock(mutex_);
            change();
        }
        Wake();
    }

    const SimClock::time_point start_ = SimClock::now();
    PtyEndpoint pty_;
    const ChipSpec* chip_ = nullptr;
    std::string error_;
    int wakeFd_ = -1;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    LineModel line_;
    Uart uart_{*this};
    EventLog log_;
    std::unique_ptr<ChipFirmware> rom_;
    std::vector<uint8_t> received_;
    uint32_t hostRate_ = 0;
    SimClock::time_point feedTime_{};
    SimClock::time_point watchRateUntil_{};
    size_t eventsSeen_ = 0;

    std::atomic<bool> stopping_{false};
    bool unplugRequested_ = false;  // guarded by mutex_
    bool unplugged_ = false;        // guarded by mutex_
    bool running_ = false;
    std::thread thread_;
};

}  // namespace sim
