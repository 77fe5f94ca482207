// What the line hands bytes to: the program running on the simulated chip.
// The path-1 boot ROM is one; a chip whose ROM loads a RAM program is another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/sim/line_model.h"
#include "tools/sim/target_config.h"

namespace sim {

class ChipFirmware {
public:
    virtual ~ChipFirmware() = default;
    virtual void OnByte(const RxByte& byte) = 0;
    // How many more bytes it takes in before it can act; the line may hand
    // them over together.
    virtual size_t BytesWanted() const = 0;
    virtual void Repower(bool freshBoard, SimClock::time_point now) = 0;

    // What tests and people read back.
    virtual TargetConfig& Knobs() = 0;
    virtual const TargetConfig& Knobs() const = 0;
    virtual const std::vector<uint8_t>& FlashBytes() const = 0;
    virtual bool Protected() const = 0;
    virtual std::optional<uint8_t> ResetByte() const { return std::nullopt; }
    // Option words, for chips that have them.
    virtual std::vector<uint32_t> OptionWords() const { return {}; }
    virtual uint32_t Sessions() const = 0;  // conversations the boot ROM began
    virtual uint32_t Finishes() const = 0;  // and ended
};

}  // namespace sim
