// The RZ-510 behind its boot ROM: RAM, flash with its controller, option
// words, the UART, and a Cortex-M core that runs whatever the boot ROM was
// given to run. Memory map and registers: lib/loader/rz510_memory_map.h, the
// header the loader firmware is written against.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <memory>
#include <span>
#include <vector>

#include "tools/sim/flash_memory.h"
#include "tools/sim/thumb_core.h"

namespace sim {

class Rz510VirtualChip {
public:
    static constexpr uint32_t kOptionWords = 3;
    using Words = std::array<uint32_t, kOptionWords>;
    // The option words a new chip leaves the factory with: unlocked, all options at their defaults.
    static constexpr Words kFactoryOptions = {0x00FF5AA5, 0x00FF00FF, 0x00FF00FF};

    // transmit: a byte the UART sends to the host.
    explicit Rz510VirtualChip(std::function<void(uint8_t)> transmit);

    bool Ok() const { return core_ && core_->Ok(); }
    const std::string& Error() const;

    // A new board: erased flash, factory option words.
    void NewBoard();
    // A flash cell that does not program: this bit (byte offset * 8 + bit)
    // stays 1 whatever is written; none when empty.
    void SetStuckBit(std::optional<uint32_t> bit) { stuckBit_ = bit; }
    // What a new board's flash holds (erased unless told): now and at every NewBoard.
    void SetNewFlash(uint8_t fill, std::vector<uint8_t> start);
    // What the boot ROM does with a RAM write; false outside the RAM.
    bool WriteRam(uint32_t address, std::span<const uint8_t> data);

    enum class State { BootRom, Running, ResetRequested, Crashed };
    // Runs the program in RAM from its vector table (stack pointer, entry).
    State StartProgram(uint32_t vectorTable);
    // Bytes for the running program's UART; it runs until it waits for more.
    State Receive(std::span<const uint8_t> bytes);
    State CurrentState() const { return state_; }
    // Back in the boot ROM (after a reset): the core stops, RAM keeps its content.
    void EnterBootRom() { state_ = State::BootRom; }

    const std::vector<uint8_t>& Flash() const { return flash_.Bytes(); }
    const Words& OptionWords() const { return options_; }
    void SetOptionWords(const Words& words) { options_ = words; }
    // Read protection is on unless the low half of option word 0 holds the unlock pattern.
    bool Protected() const;

private:
    uint32_t UartRead(uint32_t offset);
    void UartWrite(uint32_t offset, uint32_t value);
    uint32_t ControllerRead(uint32_t offset);
    void ControllerWrite(uint32_t offset, uint32_t value);
    uint32_t FlashRead(uint32_t offset, unsigned size) const;
    void FlashWrite(uint32_t offset, unsigned size, uint32_t value);
    uint32_t OptionRead(uint32_t offset) const;
    void OptionWrite(uint32_t offset, unsigned size, uint32_t value);
    void StartOperation(uint32_t control);
    State Outcome(ThumbCore::Outcome outcome);

    std::function<void(uint8_t)> transmit_;
    std::vector<uint8_t> ram_;
    FlashMemory flash_;
    uint8_t newFill_ = 0xFF;
    std::vector<uint8_t> newStart_;
    Words options_ = kFactoryOptions;
    std::deque<uint8_t> rx_;
    int emptyStatusReads_ = 0;

    // Flash controller registers.
    bool locked_ = true;
    int keyStep_ = 0;
    uint32_t control_ = 0;
    uint32_t status_ = 0;
    uint32_t pageAddress_ = 0;

    State state_ = State::BootRom;
    std::unique_ptr<ThumbCore> core_;
    std::optional<uint32_t> stuckBit_;
};

}  // namespace sim
