/*
 * Runs the chip side of the boot protocol as a byte-driven state machine. OnByte routes each
 * received byte by phase_, which moves from AwaitSync through AwaitIdentity to Idle; in Idle a
 * 0x5A opens an 8-byte frame and two 0xFF bytes in a row end the session. Dispatch takes each
 * complete frame, logs it and checks the configured faults. It then either acts at once or, for a
 * program command, switches to collecting a block that EndBlock checks and writes. Replies reach
 * the UART through Reply or Send with the configured delay, and each step appends an event to the
 * shared log.
 */
#include "tools/sim/boot_rom.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "tools/sim/baud_unit.h"

namespace sim {
namespace {

constexpr uint8_t kFrameStart = 0x5A;
constexpr uint8_t kFrameEnd = 0x69;
constexpr uint8_t kSyncByte = 0x80;
// A sync counts only after this many 0x80 bytes in an unbroken row; any other byte resets the run.
constexpr int kSyncRun = 6;

// Byte 1 of a frame; Dispatch treats any code above kResetConfig as unknown.
constexpr uint8_t kSwitchBaud = 0x00;
constexpr uint8_t kErase = 0x01;
constexpr uint8_t kProgram = 0x02;
constexpr uint8_t kRelock = 0x03;
constexpr uint8_t kInfoRead = 0x04;
constexpr uint8_t kResetConfig = 0x05;

// The single reply byte of a command or block. A block whose sum does not match gets kSendAgain.
constexpr uint8_t kAccepted = 0x00;
constexpr uint8_t kFailed = 0x01;
constexpr uint8_t kSendAgain = 0x02;

// Boot ROM revisions and what each added.
constexpr uint16_t kHasCustomerByte = 0x0100;
// Each is a minimum bootVersion, compared with >=. For example, 0x0102 knows info read and reset
// config but still reads program addresses in the older big-endian form.
constexpr uint16_t kHasInfoRead = 0x0101;
constexpr uint16_t kHasResetConfig = 0x0102;
constexpr uint16_t kHasNewBlockForm = 0x0103;
constexpr uint16_t kReportsProtection = 0x0104;

}  // namespace

// Divides the configured clock by the cycles one count stands for and rounds to the nearest count.
uint16_t ClockMeasurement(uint32_t clockHz, double rate) {
    // The host scales m by this factor held in single precision; using the
    // same value keeps the rounding honest at the half-way points.
    const double perCount = double(1.0017f) * 3.0 * rate * 0.25;
    // A rate of zero or below has no count to give, so the largest value stands in for it.
    if (perCount <= 0) return 0xFFFF;
    // Example: 12000000 Hz at 115200 baud gives a perCount of about 86547 and a quotient of about
    // 138.65, so m is 139. The clamp keeps m within 1 to 65535.
    return uint16_t(std::clamp(std::lround(double(clockHz) / perCount), 1L, 65535L));
}

BootRom::BootRom(const TargetConfig& config, const ChipSpec& chip, ChipUart& uart, EventLog& log)
    : config_(config),
      chip_(chip),
      uart_(uart),
      log_(log),
      flash_(chip.flashSize, config.flashFill),
      protected_(config.protectedAtStart) {
    // The board starts from the configured contents; Finish and Repower make the same call when a
    // fresh board is asked for.
    flash_.Load(config_.flashFill, config_.flashStart);
    // Rate 0 leaves the UART in auto-baud, so the first run of sync bytes sets the rate.
    uart_.SetRate(0);
}

// Tells the line how many bytes it may hand over before the ROM must act. Example: with 3 of 8
// frame bytes in, it asks for 5. The two-byte pairs ask for 1 once their first half is seen.
size_t BootRom::BytesWanted() const {
    switch (phase_) {
        case Phase::AwaitSync: return size_t(kSyncRun - syncRun_);
        case Phase::AwaitIdentity: return lastWas5A_ ? 1 : 2;
        case Phase::Idle: return lastWasFF_ ? 1 : 2;
        case Phase::Frame: return frame_.size() - frameFill_;
        case Phase::BlockLength: return 4 - block_.size();
        case Phase::BlockData: return blockLength_ - block_.size();
    }
    return 1;
}

void BootRom::OnByte(const RxByte& byte) {
    const uint8_t b = byte.value;
    switch (phase_) {
        case Phase::AwaitSync:
            if (b == kSyncByte) {
                CountSync(byte);
            } else {
                syncRun_ = 0;
            }
            return;
        case Phase::AwaitIdentity:
            // Sync bytes still coming in while the host reads the sync reply
            // are ignored here; only the request's 0x5A 0x69 counts.
            if (lastWas5A_ && b == kFrameEnd) {
                SendIdentity(byte.at);
                phase_ = Phase::Idle;
                lastWas5A_ = false;
                return;
            }
            // Only the last byte is remembered. So 0x5A 0x5A 0x69 answers, while 0x5A 0x00 0x69
            // does not.
            lastWas5A_ = b == kFrameStart;
            return;
        case Phase::Idle: Idle(byte); return;
        case Phase::Frame:
            // frame_[0] already holds the 0x5A stored by Idle, so filling resumes at index 1.
            frame_[frameFill_++] = b;
            if (frameFill_ == frame_.size()) Dispatch(byte.at);
            return;
        case Phase::BlockLength:
            block_.push_back(b);
            if (block_.size() < 4) return;
            // The length is little-endian: bytes 00 08 00 00 give 2048.
            blockLength_ = uint32_t(block_[0]) | uint32_t(block_[1]) << 8 | uint32_t(block_[2]) << 16 |
                           uint32_t(block_[3]) << 24;
            block_.clear();
            if (blockLength_ > kBlockBytes) {
                // No room for it: refuse at once, before any of its data.
                Event& e = Log(EventKind::Block, byte.at);
                e.address = blockAddress_;
                e.length = blockLength_;
                e.blockIndex = blockAddress_ / kBlockBytes;
                e.ok = false;
                e.value = kFailed;
                phase_ = Phase::Idle;
                Reply(kProgram, kFailed, byte.at);
                return;
            }
            // An empty block goes straight to EndBlock, where its sum is 0.
            if (blockLength_ == 0) {
                EndBlock(byte.at);
                return;
            }
            phase_ = Phase::BlockData;
            return;
        case Phase::BlockData:
            block_.push_back(b);
            if (block_.size() == blockLength_) EndBlock(byte.at);
            return;
    }
}

void BootRom::CountSync(const RxByte& byte) {
    if (++syncRun_ < kSyncRun) return;
    syncRun_ = 0;
    // Auto-baud: the UART takes the rate it just measured.
    uart_.SetRate(byte.senderRate);
    // m comes from the configured clock, not the UART, so a host can compare it with the rate it
    // sent.
    const uint16_t m = ClockMeasurement(config_.clockHz, byte.senderRate);
    Event& e = Log(EventKind::Synced, byte.at);
    e.value = m;
    e.rate = byte.senderRate;
    ++sessions_;
    // Any configured noise bytes come first, then the frame. Example: m = 139 gives 5A 8B 00 69.
    std::vector<uint8_t> reply = config_.syncNoise;
    reply.insert(reply.end(), {kFrameStart, uint8_t(m & 0xFF), uint8_t(m >> 8), kFrameEnd});
    Send(reply);
    phase_ = Phase::AwaitIdentity;
    lastWas5A_ = false;
}

void BootRom::Idle(const RxByte& byte) {
    const uint8_t b = byte.value;
    // Starting a frame drops any half-seen finish pair or sync run.
    if (b == kFrameStart) {
        frame_[0] = b;
        frameFill_ = 1;
        phase_ = Phase::Frame;
        syncRun_ = 0;
        lastWasFF_ = false;
        return;
    }
    // A second 0xFF must follow directly, because any other byte clears lastWasFF_ below.
    if (b == 0xFF) {
        syncRun_ = 0;
        if (lastWasFF_) {
            Finish(byte.at);
            return;
        }
        lastWasFF_ = true;
        return;
    }
    lastWasFF_ = false;
    // A host that starts over without the finish bytes syncs again here; only
    // at the rate the UART already has, since other rates arrive as garbage.
    if (b == kSyncByte) {
        CountSync(byte);
        return;
    }
    syncRun_ = 0;
}

void BootRom::Dispatch(SimClock::time_point at) {
    // Idle is set first so that every early return leaves the ROM waiting for the next frame; only
    // a program command overrides it.
    phase_ = Phase::Idle;
    const uint8_t command = frame_[1];
    const std::array<uint8_t, 5> p{frame_[2], frame_[3], frame_[4], frame_[5], frame_[6]};
    // A frame with a wrong end byte is only logged and gets no reply.
    if (frame_[7] != kFrameEnd) {
        Event& e = Log(EventKind::BadFrame, at);
        e.command = command;
        e.params = p;
        return;
    }
    {
        Event& e = Log(EventKind::Command, at);
        e.command = command;
        e.params = p;
    }
    // Codes 0 to 5 are known, except info read and reset config on ROMs older than their
    // revisions.
    const bool known = command <= kResetConfig && !(command == kInfoRead && config_.bootVersion < kHasInfoRead) &&
                       !(command == kResetConfig && config_.bootVersion < kHasResetConfig);
    if (!known) {
        // An older ROM does not know it and stays quiet.
        Event& e = Log(EventKind::UnknownCommand, at);
        e.command = command;
        e.params = p;
        return;
    }
    if (command == kProgram) {
        newForm_ = config_.bootVersion >= kHasNewBlockForm;
        // The newer form is little-endian and the older big-endian. Example: parameters 00 08 00
        // 00 give 0x800 (block 1) in the new form but 0x00080000 in the old.
        blockAddress_ = newForm_ ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                                 : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        // p[4] is the expected sum of the block's data bytes.
        blockSum_ = p[4];
        block_.clear();
        // The older form sends no length bytes, so its block is always a full 2048 bytes.
        blockLength_ = kBlockBytes;
        phase_ = newForm_ ? Phase::BlockLength : Phase::BlockData;
        return;
    }

    // Block faults are looked up when the block is complete; the others here.
    uint32_t extraDelayMs = 0;
    // A Delay fault only lengthens the reply delay. Since a baud switch has no reply, any other
    // fault on it is logged as a rejection with the rate unchanged. Other commands answer with
    // kFailed for Fail, or else kSendAgain, which a Silent fault only logs.
    if (const std::optional<Fault> fault = TakeFault(Fault::On::Command, command, 0)) {
        if (fault->action == FaultAction::Delay) {
            extraDelayMs = fault->delayMs;
        } else if (command == kSwitchBaud) {
            Event& e = Log(EventKind::BaudSwitchRejected, at);
            e.params = p;
            e.ok = false;
            return;
        } else {
            Reply(command, fault->action == FaultAction::Fail ? kFailed : kSendAgain, at, 0,
                  fault->action == FaultAction::Silent);
            return;
        }
    }

    switch (command) {
        case kSwitchBaud: {
            // No reply: the host gives the chip time and then follows.
            const BaudSwitchResult r = DecodeBaudSwitch(p, config_.clockHz, config_.statusByte);
            Event& e = Log(r.accepted ? EventKind::BaudSwitched : EventKind::BaudSwitchRejected, at);
            e.params = p;
            e.ok = r.accepted;
            // A rejected switch logs the rate the UART keeps.
            e.rate = r.accepted ? r.rate : uart_.Rate();
            if (r.accepted) uart_.SetRate(r.rate);
            return;
        }
        case kErase: {
            // The page count is little-endian and is widened before multiplying. Example: 4 pages
            // of 512 bytes ask for 2048 bytes.
            const uint32_t pages = uint32_t(p[0]) | uint32_t(p[1]) << 8;
            Event& e = Log(EventKind::Erased, at);
            e.value = pages;
            // The event records the byte count that EraseFromStart returns; the reply below is
            // kAccepted either way.
            e.length = flash_.EraseFromStart(uint64_t(pages) * chip_.pageSize);
            Reply(command, kAccepted, at, extraDelayMs);
            return;
        }
        case kRelock:
            protected_ = true;
            Log(EventKind::Relocked, at);
            Reply(command, kAccepted, at, extraDelayMs);
            return;
        case kInfoRead: {
            Event& e = Log(EventKind::InfoSent, at);
            e.length = uint32_t(config_.infoBlock.size());
            // The info block is sent as it stands, with no reply byte after it.
            Send(config_.infoBlock, extraDelayMs);
            return;
        }
        case kResetConfig: {
            resetByte_ = p[0];
            Log(EventKind::ResetConfigured, at).value = p[0];
            Reply(command, kAccepted, at, extraDelayMs);
            return;
        }
        default: return;
    }
}

void BootRom::EndBlock(SimClock::time_point at) {
    phase_ = Phase::Idle;
    // Example: address 0x1800 is block 3. Faults are looked up by this index.
    const uint32_t index = blockAddress_ / kBlockBytes;
    // The sum is the low 8 bits of the byte total.
    const uint8_t sum = uint8_t(std::accumulate(block_.begin(), block_.end(), 0u));
    const bool sumOk = sum == blockSum_;

    std::optional<Fault> fault = TakeFault(Fault::On::Block, kProgram, index);
    // A fault for this block wins; otherwise one on the program command applies.
    if (!fault) fault = TakeFault(Fault::On::Command, kProgram, 0);
    uint8_t reply = kAccepted;
    uint32_t extraDelayMs = 0;
    bool silent = false;
    // A non-delay fault decides the reply without checking the sum or writing the flash.
    if (fault && fault->action != FaultAction::Delay) {
        reply = fault->action == FaultAction::Fail ? kFailed : kSendAgain;
        silent = fault->action == FaultAction::Silent;
    } else {
        if (fault) extraDelayMs = fault->delayMs;
        // A bad sum leaves the flash untouched and asks the host to send the block again.
        if (!sumOk) {
            reply = kSendAgain;
        } else if (!flash_.Program(blockAddress_, block_)) {
            reply = kFailed;  // outside the flash
        }
    }
    Event& e = Log(EventKind::Block, at);
    e.address = blockAddress_;
    e.length = uint32_t(block_.size());
    e.blockIndex = index;
    // ok reports the sum even when a fault chose the reply.
    e.ok = sumOk;
    e.value = reply;
    e.silenced = silent;
    Reply(kProgram, reply, at, extraDelayMs, silent);
}

void BootRom::Finish(SimClock::time_point at) {
    Log(EventKind::Finished, at);
    ++finishes_;
    phase_ = Phase::AwaitSync;
    syncRun_ = 0;
    lastWasFF_ = false;
    // Back to auto-baud, so the next session must sync again.
    uart_.SetRate(0);
    if (config_.freshBoardAfterFinish) {
        flash_.Load(config_.flashFill, config_.flashStart);
        protected_ = config_.protectedAtStart;
        resetByte_.reset();
        Log(EventKind::FreshBoard, at);
    }
}

// Unlike Finish, this also drops any partly received frame or block.
void BootRom::Repower(bool freshBoard, SimClock::time_point now) {
    phase_ = Phase::AwaitSync;
    syncRun_ = 0;
    lastWasFF_ = lastWas5A_ = false;
    frameFill_ = 0;
    block_.clear();
    uart_.SetRate(0);
    Log(EventKind::Repowered, now);
    if (freshBoard) {
        flash_.Load(config_.flashFill, config_.flashStart);
        protected_ = config_.protectedAtStart;
        resetByte_.reset();
        Log(EventKind::FreshBoard, now);
    }
}

void BootRom::SendIdentity(SimClock::time_point at) {
    const uint16_t id = DeviceId();
    const uint16_t boot = config_.bootVersion;
    uint8_t status = config_.statusByte;
    // From kReportsProtection on, bit 1 of the status is replaced by the current protection state.
    if (boot >= kReportsProtection) status = uint8_t((status & ~0x02) | (protected_ ? 0x02 : 0x00));
    // The id goes low byte first and the boot version high byte first. Example: id 0xC010 with
    // boot 0x0104 sends 10 C0 01 04 and then the status.
    std::vector<uint8_t> reply{uint8_t(id & 0xFF), uint8_t(id >> 8), uint8_t(boot >> 8), uint8_t(boot & 0xFF), status};
    // With the customer byte the identity is 6 bytes, otherwise 5.
    if (boot >= kHasCustomerByte) reply.push_back(config_.customerId);
    // A Silent fault logs the identity without sending it, and a Delay fault adds its delay. Other
    // actions send it as normal.
    const std::optional<Fault> fault = TakeFault(Fault::On::Identity, 0, 0);
    Event& e = Log(EventKind::IdentitySent, at);
    e.value = boot;
    e.length = uint32_t(reply.size());
    e.silenced = fault && fault->action == FaultAction::Silent;
    if (!e.silenced) Send(reply, fault && fault->action == FaultAction::Delay ? fault->delayMs : 0);
}

void BootRom::Reply(uint8_t command, uint8_t value, SimClock::time_point at, uint32_t extraDelayMs, bool silenced) {
    Event& e = Log(EventKind::Reply, at);
    e.command = command;
    e.value = value;
    e.silenced = silenced;
    if (!silenced) Send({value}, extraDelayMs);
}

// Every send waits the configured reply delay plus any delay a fault adds.
void BootRom::Send(const std::vector<uint8_t>& bytes, uint32_t extraDelayMs) {
    uart_.Send(bytes, std::chrono::milliseconds(config_.replyDelayMs + extraDelayMs));
}

std::optional<Fault> BootRom::TakeFault(Fault::On on, uint8_t command, uint32_t blockIndex) {
    return sim::TakeFault(config_.faults, on, command, blockIndex);
}

// The returned reference is into a std::vector, so callers fill it before logging again.
Event& BootRom::Log(EventKind kind, SimClock::time_point at) { return Append(log_, kind, at); }

}  // namespace sim
