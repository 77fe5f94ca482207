/*
 * Plays the chip's boot ROM on the serial line. OnByte drops bytes that arrive during a restart,
 * and Collect builds request frames from a start byte and a two-byte length, so BootRomFrame can
 * answer ping, rate change and the RAM write sequence. After the last RAM frame the loaded program
 * runs inside Rz510VirtualChip, which from then on is handed whole frames and stray bytes. The
 * bytes it sends are gathered back into frames by LoaderTransmit. Every reply, from the ROM or
 * from the program, passes through Reply, where the fault drawn for the current command can
 * silence, corrupt, refuse or delay it. AfterRun returns the chip to the boot ROM at 9600 when the
 * program resets or crashes.
 */
#include "tools/sim/framed_boot_rom.h"

#include <numeric>

#include "lib/loader/rz510_memory_map.h"

namespace sim {
namespace {

constexpr uint8_t kRequestStart = 0x50;  // 'P'
constexpr uint8_t kReplyStart = 0x53;    // 'S'
constexpr uint8_t kRefusedStart = 0x4E;  // 'N'

constexpr uint8_t kPing = 0x00;
constexpr uint8_t kRamWrite = 0x02;
constexpr uint8_t kSetBaud = 0x20;

constexpr size_t kMaxRequest = 269;

// Adds the first count bytes and keeps the low eight bits; the last byte of a frame must equal
// this sum over every byte before it.
uint8_t Sum(const std::vector<uint8_t>& bytes, size_t count) {
    return uint8_t(std::accumulate(bytes.begin(), bytes.begin() + long(count), 0u));
}

// Most significant byte first: 00 00 01 00 reads as 256.
uint32_t BigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

// The chip's transmit callback sends each byte its program emits to LoaderTransmit, so the
// program's replies go through the same fault path as the ROM's.
FramedBootRom::FramedBootRom(const TargetConfig& config, const ChipSpec& chip, ChipUart& uart, EventLog& log)
    : config_(config), spec_(chip), uart_(uart), log_(log), chip_([this](uint8_t b) { LoaderTransmit(b); }) {
    chip_.SetNewFlash(config_.flashFill, config_.flashStart);
    if (config_.protectedAtStart) {
        // A chip that left the line locked: read protection set in option word 0.
        Rz510VirtualChip::Words words = Rz510VirtualChip::kFactoryOptions;
        // Keeps the high half of factory option word 0 and replaces its low half with the locked
        // value.
        words[0] = (words[0] & 0xFFFF0000u) | RZ510_RDP_LOCKED;
        chip_.SetOptionWords(words);
    }
    uart_.SetRate(kFramedBootRate);
}

// Tells the line's owner how many bytes to deliver before the next step: enough for start and
// length first, then the rest of the announced length, otherwise one. For example, 2 after only
// 'P', or 9 when 8 bytes of a 17-byte frame are in.
size_t FramedBootRom::BytesWanted() const {
    if (request_.bytes.size() < 3) return 3 - request_.bytes.size();
    return request_.expected > request_.bytes.size() ? request_.expected - request_.bytes.size() : 1;
}

// Drops any half-received frame, any unsent program reply and any open RAM write, and sets
// deafUntil_ to now so that no earlier restart delay is still pending.
void FramedBootRom::Repower(bool freshBoard, SimClock::time_point now) {
    if (freshBoard) chip_.NewBoard();
    chip_.EnterBootRom();
    request_ = {};
    outgoing_.clear();
    ramStarted_ = false;
    uart_.SetRate(kFramedBootRate);
    deafUntil_ = now;
    Log(EventKind::Repowered, now);
}

void FramedBootRom::OnByte(const RxByte& byte) {
    // now_ is updated even for ignored bytes, because Reply stamps its events with it.
    now_ = byte.at;
    if (config_.silent) return;
    if (byte.at < deafUntil_) return;  // still restarting: the boot ROM does not listen yet
    Collect(byte);
}

void FramedBootRom::Collect(const RxByte& byte) {
    if (request_.bytes.empty() && byte.value != kRequestStart) {
        // Not the start of a frame. The loader hunts for its own frames.
        if (LoaderRunning()) ToLoader(byte);
        return;
    }
    request_.bytes.push_back(byte.value);
    // The length counts the whole frame, start and sum included. Only 5 to 269 is accepted, so 00
    // 05 announces a 5-byte frame such as a ping.
    if (request_.bytes.size() == 3) {
        const size_t length = size_t(request_.bytes[1]) << 8 | request_.bytes[2];
        if (length < 5 || length > kMaxRequest) {
            // No frame of ours is that long: not a frame start after all.
            std::vector<uint8_t> stray = std::move(request_.bytes);
            request_ = {};
            // The false start's bytes are replayed to a running program in order, each with this
            // byte's rate and time. With no program running, they are dropped.
            for (uint8_t b : stray)
                if (LoaderRunning()) ToLoader(RxByte{b, byte.senderRate, byte.at, byte.garbled});
            return;
        }
        request_.expected = length;
    }
    // The whole frame goes on at once, so a fault can be matched to its command.
    if (request_.expected == 0 || request_.bytes.size() < request_.expected) return;
    const std::vector<uint8_t> whole = std::move(request_.bytes);
    request_ = {};
    // whole[3] is the command byte after the length. The fault is drawn once here and applies to
    // every reply until the next complete frame, including replies the program sends.
    command_ = whole[3];
    replyFault_ = TakeFault(command_);
    Event& e = Log(EventKind::LoaderFrame, byte.at);
    e.command = command_;
    e.length = uint32_t(whole.size());
    // This only records whether the checksum holds; the frame is passed on either way, and a
    // running program does its own checking.
    e.ok = Sum(whole, whole.size() - 1) == whole.back();
    if (LoaderRunning()) {
        AfterRun(chip_.Receive(whole), byte.at);
        return;
    }
    request_.bytes = whole;  // BootRomFrame reads it from here
    BootRomFrame(byte.at);
    request_ = {};
}

void FramedBootRom::BootRomFrame(SimClock::time_point at) {
    const std::vector<uint8_t>& f = request_.bytes;
    // A bad sum is refused, echoing the command, before the command is looked at.
    if (Sum(f, f.size() - 1) != f.back()) {
        Reply(Frame(kRefusedStart, {command_}));
        return;
    }
    switch (command_) {
        case kPing:
            Reply(f.size() == 5 ? Frame(kReplyStart, {kPing}) : Frame(kRefusedStart, {kPing}));
            return;
        case kSetBaud: {
            // A rate frame has 7 bytes, 0x03 at index 4 and a nonzero multiplier at index 5. For
            // example, multiplier 48 gives 48 × 2400 = 115200, echoed big-endian in the reply.
            if (f.size() != 7 || f[4] != 0x03 || f[5] == 0) {
                Reply(Frame(kRefusedStart, {kSetBaud}));
                return;
            }
            const uint8_t r = f[5];
            const uint32_t rate = uint32_t(r) * 2400u;
            // Reply at the old rate, then listen at the new one.
            Reply(Frame(kReplyStart, {kSetBaud, 0x03, uint8_t(rate >> 24), uint8_t(rate >> 16), uint8_t(rate >> 8),
                                      uint8_t(rate), r}));
            // Under a Fail fault, Reply turns the reply into a refusal, so the old rate is kept to
            // match what the host was told.
            if (!replyFault_ || replyFault_->action != FaultAction::Fail) {
                uart_.SetRate(double(rate));
                Event& e = Log(EventKind::BaudSwitched, at);
                e.rate = rate;
            }
            return;
        }
        case kRamWrite: RamWrite(at); return;
        default: {
            Event& e = Log(EventKind::UnknownCommand, at);
            e.command = command_;
            Reply(Frame(kRefusedStart, {command_}));
            return;
        }
    }
}

void FramedBootRom::RamWrite(SimClock::time_point at) {
    const std::vector<uint8_t>& f = request_.bytes;
    const bool fails = replyFault_ && replyFault_->action == FaultAction::Fail;
    // A 17-byte frame opens a RAM write. The address at bytes 8 to 11 must be the loader base and
    // the size at 12 to 15 must fit in RAM. Anything else, or a Fail fault, refuses it and leaves
    // no write open.
    if (f.size() == 17) {
        ramExpected_ = BigEndian(&f[12]);
        ramReceived_ = 0;
        ramStarted_ = !fails && BigEndian(&f[8]) == RZ510_LOADER_BASE && ramExpected_ <= RZ510_RAM_SIZE;
        Reply(Frame(ramStarted_ ? kReplyStart : kRefusedStart, {kRamWrite, 0x00}));
        return;
    }
    const uint32_t stage = BigEndian(&f[4]);
    const uint32_t address = BigEndian(&f[8]);
    // Each data frame holds 256 payload bytes, but only what is still owed is stored. With 600
    // announced and 512 received, 88 are taken. The inner min keeps the subtraction from going
    // below zero.
    const uint32_t count = std::min<uint32_t>(256, ramExpected_ - std::min(ramExpected_, ramReceived_));
    // Frames must arrive in order: the address has to be the base plus what is already stored, so
    // a skipped or repeated frame is refused. Stage 1 continues the download and stage 2 ends it.
    const bool ok = !fails && f.size() == 269 && ramStarted_ && (stage == 1 || stage == 2) &&
                    address == RZ510_LOADER_BASE + ramReceived_ &&
                    chip_.WriteRam(address, std::span<const uint8_t>(&f[12], count));
    Event& e = Log(EventKind::RamWritten, at);
    e.address = address;
    e.length = count;
    e.value = stage;
    e.ok = ok;
    Reply(Frame(ok ? kReplyStart : kRefusedStart, {kRamWrite, 0x00}));
    // Only an accepted frame advances ramReceived_, so the host can resend a refused one at the
    // same address.
    if (!ok) return;
    ramReceived_ += count;
    if (stage != 2) return;
    // The last frame: run what was loaded.
    ramStarted_ = false;
    ++loaderStarts_;
    Log(EventKind::LoaderStarted, at);
    // The configured stuck bit is set before the program first runs.
    chip_.SetStuckBit(config_.flashStuckBit);
    AfterRun(chip_.StartProgram(RZ510_LOADER_BASE), at);
}

void FramedBootRom::ToLoader(const RxByte& byte) {
    const uint8_t value = byte.value;
    AfterRun(chip_.Receive(std::span<const uint8_t>(&value, 1)), byte.at);
}

// On a reset, the ROM ignores bytes for restartDelayMs and counts a restart. On a crash, it takes
// bytes again at once and counts nothing.
void FramedBootRom::AfterRun(Rz510VirtualChip::State state, SimClock::time_point at) {
    if (state == Rz510VirtualChip::State::ResetRequested) {
        chip_.EnterBootRom();
        ++restarts_;
        uart_.SetRate(kFramedBootRate);
        deafUntil_ = at + std::chrono::milliseconds(config_.restartDelayMs);
        Log(EventKind::ChipReset, at);
    } else if (state == Rz510VirtualChip::State::Crashed) {
        Event& e = Log(EventKind::LoaderCrashed, at);
        (void)e;
        chip_.EnterBootRom();
        uart_.SetRate(kFramedBootRate);
    }
}

void FramedBootRom::LoaderTransmit(uint8_t byte) {
    // Gather the loader's reply frame, so faults can act on it whole.
    outgoing_.push_back(byte);
    if (outgoing_.size() < 3) return;
    const size_t length = size_t(outgoing_[1]) << 8 | outgoing_[2];
    // The three header bytes are needed to read the length. A length below 4 is treated as 4, so a
    // bad header still ends a frame instead of waiting.
    if (outgoing_.size() < std::max<size_t>(length, 4)) return;
    std::vector<uint8_t> frame = std::move(outgoing_);
    outgoing_.clear();
    Reply(std::move(frame));
}

void FramedBootRom::Reply(std::vector<uint8_t> frame) {
    uint32_t delayMs = config_.replyDelayMs;
    // With no fault, the frame is sent unchanged after replyDelayMs.
    if (replyFault_) {
        switch (replyFault_->action) {
            case FaultAction::Silent: {
                Event& e = Log(EventKind::Reply, now_);
                e.command = command_;
                e.silenced = true;
                return;
            }
            case FaultAction::Fail:
                // Only a success reply is replaced; a refusal goes out as it is.
                if (!frame.empty() && frame[0] == kReplyStart) frame = Frame(kRefusedStart, {command_});
                break;
            case FaultAction::CorruptStart: frame[0] = kRequestStart; break;
            case FaultAction::CorruptLength: frame[2] = uint8_t(frame[2] + 1); break;
            case FaultAction::CorruptSum: frame.back() = uint8_t(frame.back() + 1); break;
            case FaultAction::CorruptEcho:
                // Only frames longer than 10 bytes have an index 9 to change. Shorter ones go out
                // intact, because the sum is recomputed below.
                if (frame.size() > 10) frame[9] = uint8_t(frame[9] + 1);
                break;
            case FaultAction::Delay: delayMs += replyFault_->delayMs; break;
            case FaultAction::Resend: break;
        }
        // A corruption that keeps the sum right tests the length and start checks alone.
        if (replyFault_->action == FaultAction::CorruptStart || replyFault_->action == FaultAction::CorruptLength ||
            replyFault_->action == FaultAction::CorruptEcho)
            frame.back() = Sum(frame, frame.size() - 1);
    }
    Event& e = Log(EventKind::Reply, now_);
    e.command = command_;
    // The logged start byte is the one actually sent, which shows when a refusal replaced a
    // success.
    e.value = frame.empty() ? 0 : frame[0];
    e.length = uint32_t(frame.size());
    uart_.Send(frame, std::chrono::milliseconds(delayMs));
}

// The length counts start, both length bytes, content and sum. A ping reply with content {0x00} is
// 5 bytes, and its sum covers the first four.
std::vector<uint8_t> FramedBootRom::Frame(uint8_t start, std::vector<uint8_t> content) const {
    const size_t length = content.size() + 4;
    std::vector<uint8_t> frame(length, 0);
    frame[0] = start;
    frame[1] = uint8_t(length >> 8);
    frame[2] = uint8_t(length);
    std::copy(content.begin(), content.end(), frame.begin() + 3);
    frame.back() = Sum(frame, length - 1);
    return frame;
}

std::optional<Fault> FramedBootRom::TakeFault(uint8_t command) {
    // Looks the fault up in config_.faults, keyed on this command byte.
    return sim::TakeFault(config_.faults, Fault::On::Command, command, 0);
}

// Returns the appended event so that callers can fill in its fields.
Event& FramedBootRom::Log(EventKind kind, SimClock::time_point at) { return Append(log_, kind, at); }

}  // namespace sim
