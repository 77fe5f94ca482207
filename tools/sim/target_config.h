// The knobs of a virtual target: which chip it is, how its boot ROM answers,
// and which faults it injects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

enum class FaultAction : uint8_t {
    Fail,    // answer 0x01 instead
    Resend,  // answer 0x02 instead
    Silent,  // answer nothing
    Delay,   // answer as usual, delayMs later
    // Replies of a chip with a RAM loader ('S' frames), spoilt on the way:
    CorruptStart,   // 'P' instead of 'S' (the sum still right)
    CorruptLength,  // length bytes one too high (the sum still right)
    CorruptSum,     // the sum off by one
    CorruptEcho,    // the rate echo of the rate-change reply off by one (the sum still right)
};

// A fault fires on the next `times` matching arrivals and is then spent.
// A faulted command or block has no effect on the chip (nothing erased,
// written, locked or switched), except with Delay.
struct Fault {
    enum class On : uint8_t {
        Command,  // the command frame with code `command` (0x02: any program block)
        Block,    // the program block whose address is blockIndex * 2048
        Identity, // the identity reply of a boot ROM (Silent or Delay)
    };
    On on = On::Command;
    uint8_t command = 0;
    uint32_t blockIndex = 0;
    FaultAction action = FaultAction::Fail;
    uint32_t times = 1;
    uint32_t delayMs = 0;  // for Delay
    uint32_t skip = 0;     // matching arrivals to let pass before it fires
};

// A fault with this action on a command frame (On::Command), on the block
// at blockIndex * 2048 (On::Block), or on the identity reply (On::Identity).
Fault FaultOn(Fault::On on, FaultAction action, uint8_t command = 0, uint32_t blockIndex = 0);

// The first fault that matches an arrival and is not spent: counts it, and
// returns it when it fires (a fault with skip left lets the arrival pass).
std::optional<Fault> TakeFault(std::vector<Fault>& faults, Fault::On on, uint8_t command, uint32_t blockIndex);

// 256 bytes of a fixed pattern, so that a read-back can be told from zeros.
std::vector<uint8_t> DefaultInfoBlock();

struct TargetConfig {
    std::string part = "RZ-310";
    uint32_t clockHz = 22118400;
    uint16_t bootVersion = 0x0104;
    std::optional<uint16_t> deviceId;  // empty: the part's own
    uint8_t customerId = 5;
    // Bit 0 set: the baud unit runs from the undivided clock. From boot
    // version 0x0104 on, bit 1 is replaced by the protection bit.
    uint8_t statusByte = 0x01;
    bool protectedAtStart = false;
    uint8_t flashFill = 0xFF;  // what the flash holds before anything is written
    std::vector<uint8_t> flashStart;  // and before that, from its first byte (a used board)
    // Sent as is for command 0x04; fewer than 256 bytes make a short block.
    std::vector<uint8_t> infoBlock = DefaultInfoBlock();
    std::vector<uint8_t> syncNoise;  // sent just before the sync reply
    // The board is not listening: bytes are recorded as received, nothing
    // reaches the boot ROM and nothing is answered.
    bool silent = false;
    std::vector<Fault> faults;
    uint32_t replyDelayMs = 0;  // before every answer of the boot ROM
    // Every byte in both directions takes as long as 10 bits at its sender's
    // rate, as on a real 8N1 line.
    bool paced = false;
    // After the finish bytes the next board is on the line: erased flash,
    // protection clear, no reset byte.
    bool freshBoardAfterFinish = false;
    // A chip with a RAM loader: how long its boot ROM stays deaf after the
    // loader restarts it (a slow restart).
    uint32_t restartDelayMs = 0;
    // A chip with a RAM loader: a flash cell that does not program. This bit
    // (byte offset from the flash's start * 8 + bit) stays 1 whatever is written.
    std::optional<uint32_t> flashStuckBit;
};

}  // namespace sim
