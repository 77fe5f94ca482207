// The boot ROM of a path-1 chip, from the chip's side of the wire: auto-baud
// sync with a clock measurement, identity, 8-byte command frames with one
// reply byte, program blocks with their sums, and the finish bytes.
// Fed one byte at a time by whoever owns the line; not thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/sim/chip_firmware.h"
#include "tools/sim/chip_table.h"
#include "tools/sim/chip_uart.h"
#include "tools/sim/event_log.h"
#include "tools/sim/flash_memory.h"
#include "tools/sim/line_model.h"
#include "tools/sim/target_config.h"

namespace sim {

inline constexpr uint32_t kBlockBytes = 2048;

// The measurement a chip clocked at clockHz reports for sync bytes sent at
// rate: the value that makes m * 1.0017 * 3 * rate * 0.25 nearest to clockHz.
uint16_t ClockMeasurement(uint32_t clockHz, double rate);

class BootRom : public ChipFirmware {
public:
    // `chip` must outlive the ROM (rows of ChipSpecs() do).
    BootRom(const TargetConfig& config, const ChipSpec& chip, ChipUart& uart, EventLog& log);

    void OnByte(const RxByte& byte) override;
    size_t BytesWanted() const override;
    // Power lost and back: waiting for sync again. A fresh board is like the
    // first one was (by default erased, protection clear), without reset byte.
    void Repower(bool freshBoard, SimClock::time_point now) override;

    TargetConfig& Knobs() override { return config_; }
    const TargetConfig& Knobs() const override { return config_; }
    const ChipSpec& Chip() const { return chip_; }
    const FlashMemory& Flash() const { return flash_; }
    const std::vector<uint8_t>& FlashBytes() const override { return flash_.Bytes(); }
    bool Protected() const override { return protected_; }
    std::optional<uint8_t> ResetByte() const override { return resetByte_; }
    uint32_t Sessions() const override { return sessions_; }  // syncs answered
    uint32_t Finishes() const override { return finishes_; }
    uint16_t DeviceId() const { return config_.deviceId.value_or(chip_.deviceId); }

private:
    enum class Phase { AwaitSync, AwaitIdentity, Idle, Frame, BlockLength, BlockData };

    void CountSync(const RxByte& byte);
    void Idle(const RxByte& byte);
    void Dispatch(SimClock::time_point at);
    void EndBlock(SimClock::time_point at);
    void Finish(SimClock::time_point at);
    void SendIdentity(SimClock::time_point at);
    void SendInfo(SimClock::time_point at);
    // The reply byte of a command or block; a silenced one is logged, not sent.
    void Reply(uint8_t command, uint8_t value, SimClock::time_point at, uint32_t extraDelayMs = 0,
               bool silenced = false);
    void Send(const std::vector<uint8_t>& bytes, uint32_t extraDelayMs = 0);
    std::optional<Fault> TakeFault(Fault::On on, uint8_t command, uint32_t blockIndex);
    Event& Log(EventKind kind, SimClock::time_point at);

    TargetConfig config_;
    const ChipSpec& chip_;
    ChipUart& uart_;
    EventLog& log_;
    FlashMemory flash_;
    bool protected_;
    std::optional<uint8_t> resetByte_;
    uint32_t sessions_ = 0;
    uint32_t finishes_ = 0;

    Phase phase_ = Phase::AwaitSync;
    int syncRun_ = 0;           // consecutive 0x80
    bool lastWasFF_ = false;    // half of the finish bytes seen
    bool lastWas5A_ = false;    // half of the identity request seen
    std::array<uint8_t, 8> frame_{};
    size_t frameFill_ = 0;
    // The program block being received.
    bool newForm_ = false;
    uint32_t blockAddress_ = 0;
    uint8_t blockSum_ = 0;
    uint32_t blockLength_ = 0;
    std::vector<uint8_t> block_;
};

}  // namespace sim
