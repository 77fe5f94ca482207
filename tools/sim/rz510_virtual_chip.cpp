/*
 * Emulates an RZ-510 after its boot ROM has handed control to a program in RAM. The constructor
 * maps RAM onto a ThumbCore, along with callback devices for flash, the UART, the flash
 * controller, the option words and the reset register. Each callback lands in a private Read/Write
 * method, and these share the controller registers and the UART input queue. StartProgram begins a
 * run and Receive queues UART bytes and resumes it; both report through Outcome. Flash and option
 * words change only through the controller: unlock it with two keys, set a mode bit, then write or
 * start an operation.
 */
#include "tools/sim/rz510_virtual_chip.h"

#include <cstring>

#include "lib/loader/rz510_memory_map.h"

namespace sim {
namespace {

constexpr uint32_t kPage = 0x1000;  // the emulator maps whole 4 KiB pages
// Each device is mapped as the whole page that holds its registers. The callbacks get an offset
// within that page, so they add the page base back before comparing with full register addresses.
constexpr uint32_t kUartPage = RZ510_UART_BASE & ~(kPage - 1);
constexpr uint32_t kControllerPage = RZ510_FLASHC_BASE & ~(kPage - 1);
constexpr uint32_t kOptionPage = RZ510_OPTION_BASE & ~(kPage - 1);
constexpr uint32_t kSystemPage = RZ510_AIRCR & ~(kPage - 1);

}  // namespace

Rz510VirtualChip::Rz510VirtualChip(std::function<void(uint8_t)> transmit)
    : transmit_(std::move(transmit)), ram_(RZ510_RAM_SIZE, 0), flash_(RZ510_FLASH_SIZE, 0xFF) {
    core_ = std::make_unique<ThumbCore>();
    if (!core_->Ok()) return;
    bool ok = core_->MapRam(RZ510_RAM_BASE, ram_.data(), RZ510_RAM_SIZE);
    ok = ok && core_->MapDevice(
                   RZ510_FLASH_BASE, RZ510_FLASH_SIZE,
                   [this](uint32_t offset, unsigned size) { return FlashRead(offset, size); },
                   [this](uint32_t offset, unsigned size, uint32_t value) { FlashWrite(offset, size, value); });
    ok = ok && core_->MapDevice(
                   kUartPage, kPage,
                   [this](uint32_t offset, unsigned) { return UartRead(kUartPage + offset); },
                   [this](uint32_t offset, unsigned, uint32_t value) { UartWrite(kUartPage + offset, value); });
    ok = ok && core_->MapDevice(
                   kControllerPage, kPage,
                   [this](uint32_t offset, unsigned) { return ControllerRead(kControllerPage + offset); },
                   [this](uint32_t offset, unsigned, uint32_t value) { ControllerWrite(kControllerPage + offset, value); });
    ok = ok && core_->MapDevice(
                   kOptionPage, kPage, [this](uint32_t offset, unsigned) { return OptionRead(kOptionPage + offset); },
                   [this](uint32_t offset, unsigned size, uint32_t value) { OptionWrite(kOptionPage + offset, size, value); });
    ok = ok && core_->MapDevice(
                   kSystemPage, kPage, [](uint32_t, unsigned) { return 0u; },
                   [this](uint32_t offset, unsigned, uint32_t value) {
                       // Only the reset value written to AIRCR halts the core, and Outcome turns a
                       // Halted run into ResetRequested. Every read of this page gives 0.
                       if (kSystemPage + offset == RZ510_AIRCR && value == RZ510_AIRCR_RESET) core_->Halt();
                   });
    // Any failed mapping drops the core, so Ok() is false and Error() falls back to the fixed
    // message.
    if (!ok) core_.reset();
}

const std::string& Rz510VirtualChip::Error() const {
    static const std::string none = "emulator: could not be set up";
    return core_ ? core_->Error() : none;
}

void Rz510VirtualChip::SetNewFlash(uint8_t fill, std::vector<uint8_t> start) {
    newFill_ = fill;
    // Kept so that every NewBoard reloads the same content.
    newStart_ = std::move(start);
    flash_.Load(newFill_, newStart_);
}

void Rz510VirtualChip::NewBoard() {
    flash_.Load(newFill_, newStart_);
    // RAM, the controller registers and any stuck bit are left as they are; StartProgram resets
    // lock, control and status.
    options_ = kFactoryOptions;
    state_ = State::BootRom;
}

bool Rz510VirtualChip::WriteRam(uint32_t address, std::span<const uint8_t> data) {
    // The offset is checked against size minus length, and only once the length alone fits, so
    // nothing overflows. For example, with a RAM of 0x2000 bytes, 16 bytes at base + 0x1FF0 pass
    // and at base + 0x1FF1 they fail.
    if (address < RZ510_RAM_BASE || data.size() > RZ510_RAM_SIZE ||
        address - RZ510_RAM_BASE > RZ510_RAM_SIZE - data.size())
        return false;
    std::memcpy(ram_.data() + (address - RZ510_RAM_BASE), data.data(), data.size());
    return true;
}

Rz510VirtualChip::State Rz510VirtualChip::StartProgram(uint32_t vectorTable) {
    // The same check with 8 bytes: the table's first two words must lie wholly inside RAM.
    if (!Ok() || vectorTable < RZ510_RAM_BASE || vectorTable - RZ510_RAM_BASE > RZ510_RAM_SIZE - 8)
        return state_ = State::Crashed;
    uint32_t vectors[2];
    std::memcpy(vectors, ram_.data() + (vectorTable - RZ510_RAM_BASE), sizeof vectors);
    rx_.clear();
    emptyStatusReads_ = 0;
    locked_ = true;
    control_ = 0;
    status_ = 0;
    state_ = State::Running;
    return Outcome(core_->Start(vectors[0], vectors[1]));
}

Rz510VirtualChip::State Rz510VirtualChip::Receive(std::span<const uint8_t> bytes) {
    if (state_ != State::Running) return state_;
    rx_.insert(rx_.end(), bytes.begin(), bytes.end());
    // One run for all of them: starting the core costs far more than a byte.
    return Outcome(core_->Resume());
}

Rz510VirtualChip::State Rz510VirtualChip::Outcome(ThumbCore::Outcome outcome) {
    switch (outcome) {
        // Waiting means the core stopped to wait, as UartRead makes it do when the program polls;
        // the state stays Running so the next Receive resumes it.
        case ThumbCore::Outcome::Waiting: return state_ = State::Running;
        case ThumbCore::Outcome::Halted: return state_ = State::ResetRequested;
        case ThumbCore::Outcome::Fault: break;
    }
    return state_ = State::Crashed;
}

bool Rz510VirtualChip::Protected() const { return (options_[0] & 0xFFFF) != RZ510_RDP_UNLOCKED; }

uint32_t Rz510VirtualChip::UartRead(uint32_t address) {
    if (address == RZ510_UART_SR) {
        // The transmitter always reads as empty and done, since UartWrite hands each byte to
        // transmit_ at once.
        uint32_t status = RZ510_UART_SR_TXE | RZ510_UART_SR_TC;
        if (!rx_.empty()) {
            emptyStatusReads_ = 0;
            return status | RZ510_UART_SR_RXNE;
        }
        // A program that reads an empty status twice running is polling for
        // input: let it sleep until a byte comes.
        if (++emptyStatusReads_ >= 2) {
            emptyStatusReads_ = 0;
            core_->Pause();
        }
        return status;
    }
    emptyStatusReads_ = 0;
    if (address == RZ510_UART_DR && !rx_.empty()) {
        const uint8_t b = rx_.front();
        rx_.pop_front();
        return b;
    }
    return 0;
}

void Rz510VirtualChip::UartWrite(uint32_t address, uint32_t value) {
    emptyStatusReads_ = 0;
    if (address == RZ510_UART_DR) transmit_(uint8_t(value));
}

uint32_t Rz510VirtualChip::ControllerRead(uint32_t address) {
    switch (address) {
        case RZ510_FLASHC_SR: return status_;
        case RZ510_FLASHC_CR: return control_ | (locked_ ? RZ510_FLASHC_CR_LOCK : 0u);
        case RZ510_FLASHC_AR: return pageAddress_;
        case RZ510_FLASHC_OBR: return Protected() ? RZ510_FLASHC_OBR_RDPRT : 0u;
        default: return 0;
    }
}

void Rz510VirtualChip::ControllerWrite(uint32_t address, uint32_t value) {
    switch (address) {
        case RZ510_FLASHC_KEYR:
            if (keyStep_ == 0 && value == RZ510_FLASHC_KEY1) {
                keyStep_ = 1;
            } else if (keyStep_ == 1 && value == RZ510_FLASHC_KEY2) {
                locked_ = false;
                keyStep_ = 0;
            } else {
                keyStep_ = 0;  // a wrong key keeps the controller locked
            }
            break;
        // Writing 1 to PGERR or EOP clears that bit; the other bits are untouched.
        case RZ510_FLASHC_SR: status_ &= ~(value & (RZ510_FLASHC_SR_PGERR | RZ510_FLASHC_SR_EOP)); break;
        case RZ510_FLASHC_AR: pageAddress_ = value; break;
        case RZ510_FLASHC_CR:
            // While locked, every control write is ignored, including one that sets the lock bit.
            if (locked_) break;
            if (value & RZ510_FLASHC_CR_LOCK) {
                locked_ = true;
                control_ = 0;
                break;
            }
            // STRT is not kept, so control never reads as busy: the operation completes inside
            // this write.
            control_ = value & ~RZ510_FLASHC_CR_STRT;
            if (value & RZ510_FLASHC_CR_STRT) StartOperation(value);
            break;
        default: break;
    }
}

void Rz510VirtualChip::StartOperation(uint32_t control) {
    // Page erase wins over mass erase, which wins over option erase, and EOP is set even when none
    // is chosen. Any address within a page erases the whole page; an address outside the flash
    // sets PGERR and no EOP.
    if (control & RZ510_FLASHC_CR_PER) {
        const uint32_t offset = pageAddress_ - RZ510_FLASH_BASE;
        if (pageAddress_ < RZ510_FLASH_BASE || offset >= RZ510_FLASH_SIZE) {
            status_ |= RZ510_FLASHC_SR_PGERR;
            return;
        }
        flash_.Erase(offset & ~(RZ510_FLASH_PAGE - 1), RZ510_FLASH_PAGE);
    } else if (control & RZ510_FLASHC_CR_MER) {
        flash_.Fill(0xFF);
    } else if (control & RZ510_FLASHC_CR_OPTER) {
        options_.fill(0xFFFFFFFF);
    }
    status_ |= RZ510_FLASHC_SR_EOP;
}

uint32_t Rz510VirtualChip::FlashRead(uint32_t offset, unsigned size) const {
    uint32_t value = 0;
    const auto& bytes = flash_.Bytes();
    // Bytes are assembled little-endian, and bytes past the end of flash count as 0: bytes 0x11,
    // 0x22 give 0x2211.
    for (unsigned i = 0; i < size && offset + i < bytes.size(); ++i) value |= uint32_t(bytes[offset + i]) << (8 * i);
    return value;
}

void Rz510VirtualChip::FlashWrite(uint32_t offset, unsigned size, uint32_t value) {
    // Only aligned word writes, made while unlocked with PG set, program anything.
    if (locked_ || !(control_ & RZ510_FLASHC_CR_PG) || size != 4 || (offset & 3)) {
        status_ |= RZ510_FLASHC_SR_PGERR;
        return;
    }
    // Even a write that only clears bits fails unless the whole word reads 0xFFFFFFFF.
    if (FlashRead(offset, 4) != 0xFFFFFFFFu) {  // only erased words can be programmed
        status_ |= RZ510_FLASHC_SR_PGERR;
        return;
    }
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    // Bit 8003 is byte 1000, bit 3: a word written at offset 1000 gets 0x08 ORed into its first
    // byte.
    if (stuckBit_ && *stuckBit_ / 8 >= offset && *stuckBit_ / 8 < offset + 4)
        bytes[*stuckBit_ / 8 - offset] |= uint8_t(1u << (*stuckBit_ % 8));
    flash_.Program(offset, bytes);
    status_ |= RZ510_FLASHC_SR_EOP;
}

uint32_t Rz510VirtualChip::OptionRead(uint32_t address) const {
    const uint32_t index = (address - RZ510_OPTION_BASE) / 4;
    // index is computed before the range test, but the address >= base check rejects any wrapped
    // value. Reads outside the option words give 0xFFFFFFFF.
    return address >= RZ510_OPTION_BASE && index < kOptionWords ? options_[index] : 0xFFFFFFFFu;
}

void Rz510VirtualChip::OptionWrite(uint32_t address, unsigned size, uint32_t value) {
    const uint32_t index = (address - RZ510_OPTION_BASE) / 4;
    // Each option word programs once; changing one needs OPTER first, which erases all of them.
    if (locked_ || !(control_ & RZ510_FLASHC_CR_OPTPG) || size != 4 || (address & 3) ||
        address < RZ510_OPTION_BASE || index >= kOptionWords || options_[index] != 0xFFFFFFFFu) {
        status_ |= RZ510_FLASHC_SR_PGERR;
        return;
    }
    options_[index] = value;
    status_ |= RZ510_FLASHC_SR_EOP;
}

}  // namespace sim
