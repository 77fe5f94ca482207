// The boot ROM of a chip that is programmed through a RAM loader, from the
// chip's side: 'P' request frames and 'S' replies (ping, rate change, RAM
// write) at 9600, and after the last RAM frame the downloaded program runs on
// the chip's core and answers for itself until it resets the chip.
// Fed one byte at a time by whoever owns the line; not thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/sim/chip_firmware.h"
#include "tools/sim/chip_table.h"
#include "tools/sim/chip_uart.h"
#include "tools/sim/event_log.h"
#include "tools/sim/line_model.h"
#include "tools/sim/rz510_virtual_chip.h"
#include "tools/sim/target_config.h"

namespace sim {

inline constexpr double kFramedBootRate = 9600;

class FramedBootRom : public ChipFirmware {
public:
    FramedBootRom(const TargetConfig& config, const ChipSpec& chip, ChipUart& uart, EventLog& log);

    bool Ok() const { return chip_.Ok(); }
    const std::string& Error() const { return chip_.Error(); }

    void OnByte(const RxByte& byte) override;
    size_t BytesWanted() const override;
    void Repower(bool freshBoard, SimClock::time_point now) override;

    TargetConfig& Knobs() override { return config_; }
    const TargetConfig& Knobs() const override { return config_; }
    const std::vector<uint8_t>& FlashBytes() const override { return chip_.Flash(); }
    bool Protected() const override { return chip_.Protected(); }
    std::vector<uint32_t> OptionWords() const override {
        return {chip_.OptionWords().begin(), chip_.OptionWords().end()};
    }
    uint32_t Sessions() const override { return loaderStarts_; }  // loaders started
    uint32_t Finishes() const override { return restarts_; }      // and the restarts they asked for
    const Rz510VirtualChip& Chip() const { return chip_; }
    bool LoaderRunning() const { return chip_.CurrentState() == Rz510VirtualChip::State::Running; }

private:
    // A request frame as it comes in: 'P', two length bytes, the rest.
    struct Incoming {
        std::vector<uint8_t> bytes;
        size_t expected = 0;  // 0 until the length bytes are in
    };

    void Collect(const RxByte& byte);
    void BootRomFrame(SimClock::time_point at);
    void RamWrite(SimClock::time_point at);
    void ToLoader(const RxByte& byte);
    void AfterRun(Rz510VirtualChip::State state, SimClock::time_point at);
    // A reply frame: corrupted or held back as the faults say, then sent.
    void Reply(std::vector<uint8_t> frame);
    void LoaderTransmit(uint8_t byte);
    std::vector<uint8_t> Frame(uint8_t start, std::vector<uint8_t> content) const;
    std::optional<Fault> TakeFault(uint8_t command);
    Event& Log(EventKind kind, SimClock::time_point at);

    TargetConfig config_;
    const ChipSpec& spec_;
    ChipUart& uart_;
    EventLog& log_;
    Rz510VirtualChip chip_;

    Incoming request_;
    uint8_t command_ = 0;                   // of the request being answered
    std::optional<Fault> replyFault_;       // what happens to its reply
    std::vector<uint8_t> outgoing_;         // the loader's reply as its bytes leave the UART
    uint32_t ramExpected_ = 0;              // bytes announced by the RAM write start frame
    uint32_t ramReceived_ = 0;
    bool ramStarted_ = false;
    SimClock::time_point deafUntil_{};      // a slow restart
    SimClock::time_point now_{};
    uint32_t restarts_ = 0;
    uint32_t loaderStarts_ = 0;
};

}  // namespace sim
