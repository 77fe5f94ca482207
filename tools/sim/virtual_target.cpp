/*
 * Runs a simulated chip's serial side on its own thread. Serve loops on ppoll over the pty master
 * and an eventfd: it passes the host's bytes through the line model to the boot ROM firmware, then
 * writes the chip's answers back. The firmware, line, logs and rates are shared with callers under
 * mutex_. Setters change them through Adjust, which writes the eventfd so the loop works out its
 * deadline again at once. Each pass ends by notifying changed_, which the waits and Unplug block
 * on.
 */
#include "tools/sim/virtual_target.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "tools/sim/framed_boot_rom.h"

namespace sim {
namespace {

// The host's setting of its terminal wakes this thread (see PtyEndpoint), so
// its rate is read the moment it changes; the poll is only a safety net then.
// A host that cleared the flag that announces it is polled: the fine poll
// while a baud switch is pending, so the moment the host follows is logged to
// the millisecond. That costs a wake-up and a terminal ioctl each time for the
// whole pause, which with many targets at once was most of their processor.
constexpr auto kAnnouncedRatePoll = std::chrono::milliseconds(100);
// Plain rate poll, used when the host does not announce its settings and no watch window is open.
constexpr auto kRatePoll = std::chrono::milliseconds(10);
// Fine poll inside the watch window that a logged command 0x00 opens for kFineRateWatch.
constexpr auto kFineRatePoll = std::chrono::milliseconds(1);
constexpr auto kFineRateWatch = std::chrono::seconds(5);

// Negative durations become zero, so a deadline already past makes ppoll return at once; for
// example 1.5 s gives {1, 500000000}.
timespec ToTimespec(SimClock::duration d) {
    if (d < SimClock::duration::zero()) d = SimClock::duration::zero();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return timespec{time_t(ns / 1000000000), long(ns % 1000000000)};
}

}  // namespace

// Each failure returns before running_ is set and before the thread exists, so knobs and
// read-backs stay inert and the destructor only closes the eventfd.
VirtualTarget::VirtualTarget(const TargetConfig& config) {
    chip_ = FindChip(config.part);
    if (!chip_) {
        error_ = "unknown part '" + config.part + "'";
        return;
    }
    if (!pty_.Ok()) {
        error_ = pty_.Error();
        return;
    }
    // Non-blocking: each Wake adds to the counter, and one read in Serve drains any number of
    // them.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        error_ = "no eventfd";
        return;
    }
    line_.SetPaced(config.paced);
    // A Rom boot path gets BootRom; any other path gets FramedBootRom, which can itself fail to
    // come up.
    if (chip_->bootPath == BootPath::Rom) {
        rom_ = std::make_unique<BootRom>(config, *chip_, uart_, log_);
    } else {
        auto framed = std::make_unique<FramedBootRom>(config, *chip_, uart_, log_);
        if (!framed->Ok()) {
            error_ = framed->Error();
            return;
        }
        rom_ = std::move(framed);
    }
    // Taken here because Serve starts its change detection from this value.
    hostRate_ = pty_.HostRate();
    running_ = true;
    thread_ = std::thread([this] { Serve(); });
}

VirtualTarget::~VirtualTarget() {
    // stopping_ is set before Wake so the loop, woken from ppoll, sees it on its next check; the
    // join comes before close so the thread never polls a closed descriptor.
    if (thread_.joinable()) {
        stopping_ = true;
        Wake();
        thread_.join();
    }
    if (wakeFd_ >= 0) close(wakeFd_);
}

void VirtualTarget::Wake() {
    // The write's result is ignored: a nonzero counter already makes ppoll report the eventfd
    // readable.
    if (wakeFd_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
}

void VirtualTarget::Serve() {
    // Pacing wants wake-ups close to the asked time, not 50 µs late.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
    // Signals are for the program's main thread.
    sigset_t all;
    // Blocks every signal in this thread, so ppoll is interrupted only by signals aimed at it.
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);

    std::vector<uint8_t> incoming;
    std::vector<uint8_t> outbox;  // reached the host's side, not yet taken by the pty
    // Scratch for one pty read; reads repeat until the pty has nothing left.
    uint8_t buffer[4096];
    // Read before the thread started: a host may change it at once.
    uint32_t lastHostRate = hostRate_;

    while (!stopping_) {
        SimClock::time_point now = SimClock::now();
        SimClock::time_point wake;
        {
            std::lock_guard lock(mutex_);
            // Runs once: unplugged_ stays set, and the outbox is dropped because no host remains
            // to take it.
            if (unplugRequested_ && !unplugged_) {
                // Only this thread uses the line, so only it may close it.
                pty_.Close();
                outbox.clear();
                unplugged_ = true;
                changed_.notify_all();
            }
            // The longest poll applies when settings are announced, the finest inside the watch
            // window, and otherwise the plain one.
            SimClock::duration poll = kRatePoll;
            if (pty_.AnnouncesSettings())
                poll = kAnnouncedRatePoll;
            else if (now < watchRateUntil_)
                poll = kFineRatePoll;
            wake = now + poll;
            // While silent the firmware is not fed, yet asking the line for one byte still lets
            // garbage reach received_.
            const size_t wanted = rom_->Knobs().silent ? 1 : rom_->BytesWanted();
            // The wait is cut short for the next byte due in either direction, so paced timing
            // does not hang on the rate poll.
            if (const auto t = line_.RxDueAt(wanted)) wake = std::min(wake, *t);
            if (const auto t = line_.TxDueAt()) wake = std::min(wake, *t);
        }
        // POLLOUT is asked only with bytes pending; a writable pty would otherwise wake the loop
        // on every pass.
        pollfd fds[2] = {{pty_.MasterFd(), short(POLLIN | (outbox.empty() ? 0 : POLLOUT)), 0},
                         {wakeFd_, POLLIN, 0}};
        const timespec timeout = ToTimespec(wake - now);
        // EINTR only means a signal woke the wait; the pass goes on with whatever revents were
        // set.
        if (ppoll(fds, 2, &timeout, nullptr) < 0 && errno != EINTR) break;
        if (fds[1].revents & POLLIN) {
            // Draining the counter keeps the eventfd from reporting readable again on the next
            // poll.
            uint64_t count;
            [[maybe_unused]] ssize_t n = read(wakeFd_, &count, sizeof count);
        }
        incoming.clear();
        if (fds[0].revents & POLLIN) {
            long n;
            while ((n = pty_.Read(buffer, sizeof buffer)) > 0) incoming.insert(incoming.end(), buffer, buffer + n);
        }
        // Read after the bytes: a host changes its rate before it sends at
        // the new one, never in the instant after a write.
        const uint32_t hostRate = pty_.Ok() ? pty_.HostRate() : lastHostRate;
        // Taken afresh after the wait, so events and due bytes are stamped with the time the pass
        // actually runs.
        now = SimClock::now();
        {
            std::lock_guard lock(mutex_);
            // A change is logged once, and closes the watch window because the host has already
            // followed.
            if (hostRate != lastHostRate) {
                Event& e = log_.emplace_back();
                e.kind = EventKind::HostRateChanged;
                e.at = now;
                e.rate = hostRate;
                lastHostRate = hostRate;
                watchRateUntil_ = {};
            } else if (!incoming.empty()) {
                // A host that sends again after a switch has followed it or
                // kept its rate: the rate read with these bytes is the one.
                watchRateUntil_ = {};
            }
            hostRate_ = hostRate;
            if (!incoming.empty()) line_.HostSent(incoming, hostRate, now);
            // TakeRx releases only bytes whose time has come. feedTime_ is the byte's arrival, so
            // Uart::Send schedules each reply from that moment plus its delay.
            while (const auto byte = line_.TakeRx(now)) {
                received_.push_back(byte->value);
                if (rom_->Knobs().silent) continue;
                feedTime_ = byte->at;
                rom_->OnByte(*byte);
            }
            // eventsSeen_ makes each pass scan only the events logged since the last one.
            for (; eventsSeen_ < log_.size(); ++eventsSeen_) {
                const Event& e = log_[eventsSeen_];
                if (e.kind == EventKind::Command && e.command == 0x00) watchRateUntil_ = now + kFineRateWatch;
            }
            const std::vector<uint8_t> out = line_.TakeTx(now, hostRate);
            outbox.insert(outbox.end(), out.begin(), out.end());
        }
        // Only what the pty accepted is erased; the rest waits for the next POLLOUT.
        if (!outbox.empty()) outbox.erase(outbox.begin(), outbox.begin() + long(pty_.Write(outbox.data(), outbox.size())));
        // Sent without the lock held, on every pass, so every waiter checks its condition again.
        changed_.notify_all();
    }
}

// Holds references into log_ and received_, so it is built only under mutex_, as WaitUntil does.
TargetView VirtualTarget::View() const {
    return TargetView{log_,           received_,         rom_->Protected(), rom_->Sessions(),
                      rom_->Finishes(), line_.ChipRate(), hostRate_};
}

void VirtualTarget::SetSilent(bool silent) {
    // Each setter does nothing when the constructor failed, because rom_ may then be null.
    if (running_) Adjust([&] { rom_->Knobs().silent = silent; });
}
void VirtualTarget::SetFaults(std::vector<Fault> faults) {
    if (running_) Adjust([&] { rom_->Knobs().faults = std::move(faults); });
}
void VirtualTarget::AddFault(const Fault& fault) {
    if (running_) Adjust([&] { rom_->Knobs().faults.push_back(fault); });
}
void VirtualTarget::SetReplyDelay(uint32_t ms) {
    if (running_) Adjust([&] { rom_->Knobs().replyDelayMs = ms; });
}
void VirtualTarget::SetPaced(bool paced) {
    if (running_) Adjust([&] {
        rom_->Knobs().paced = paced;
        line_.SetPaced(paced);
    });
}
void VirtualTarget::SetFreshBoardAfterFinish(bool fresh) {
    if (running_) Adjust([&] { rom_->Knobs().freshBoardAfterFinish = fresh; });
}
void VirtualTarget::SetInfoBlock(std::vector<uint8_t> block) {
    if (running_) Adjust([&] { rom_->Knobs().infoBlock = std::move(block); });
}
void VirtualTarget::SetSyncNoise(std::vector<uint8_t> noise) {
    if (running_) Adjust([&] { rom_->Knobs().syncNoise = std::move(noise); });
}
void VirtualTarget::SetTransmitHold(bool hold) {
    if (running_) Adjust([&] { line_.SetTransmitHold(hold); });
}
void VirtualTarget::Repower(bool freshBoard) {
    // The line is cleared first, so bytes already in flight never reach the repowered firmware.
    if (running_) Adjust([&] {
        line_.Clear();
        rom_->Repower(freshBoard, SimClock::now());
    });
}

// Blocks until the serving thread has closed the pty and set unplugged_; calling it again returns
// at once.
void VirtualTarget::Unplug() {
    if (!running_) return;
    Adjust([&] { unplugRequested_ = true; });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return unplugged_; });
}

void VirtualTarget::ClearHistory() {
    std::lock_guard lock(mutex_);
    log_.clear();
    // The scan index must restart with the emptied log, or new events below the old count would be
    // skipped.
    eventsSeen_ = 0;
    received_.clear();
}

bool VirtualTarget::Unplugged() const {
    std::lock_guard lock(mutex_);
    return unplugged_;
}

TargetConfig VirtualTarget::Config() const {
    // Read-backs from rom_ check running_ first, since a failed constructor may leave rom_ null.
    if (!running_) return {};
    std::lock_guard lock(mutex_);
    return rom_->Knobs();
}
std::vector<uint8_t> VirtualTarget::Flash() const {
    if (!running_) return {};
    std::lock_guard lock(mutex_);
    return rom_->FlashBytes();
}
bool VirtualTarget::Protected() const {
    if (!running_) return false;
    std::lock_guard lock(mutex_);
    return rom_->Protected();
}
std::vector<uint32_t> VirtualTarget::OptionWords() const {
    if (!running_) return {};
    std::lock_guard lock(mutex_);
    return rom_->OptionWords();
}
std::optional<uint8_t> VirtualTarget::ResetByte() const {
    if (!running_) return std::nullopt;
    std::lock_guard lock(mutex_);
    return rom_->ResetByte();
}
std::vector<uint8_t> VirtualTarget::Received() const {
    // No running_ check is needed, because received_ and the line exist even when construction
    // failed.
    std::lock_guard lock(mutex_);
    return received_;
}
EventLog VirtualTarget::Events() const {
    std::lock_guard lock(mutex_);
    return log_;
}
uint32_t VirtualTarget::SessionCount() const {
    if (!running_) return 0;
    std::lock_guard lock(mutex_);
    return rom_->Sessions();
}
uint32_t VirtualTarget::FinishCount() const {
    if (!running_) return 0;
    std::lock_guard lock(mutex_);
    return rom_->Finishes();
}
double VirtualTarget::ChipRate() const {
    std::lock_guard lock(mutex_);
    return line_.ChipRate();
}
uint32_t VirtualTarget::HostRate() const {
    std::lock_guard lock(mutex_);
    return hostRate_;
}
LineStats VirtualTarget::Stats() const {
    std::lock_guard lock(mutex_);
    return line_.Stats();
}

// The condition runs with mutex_ held, once at first and after each notify. It must not call the
// public methods that lock, since std::mutex is not recursive.
bool VirtualTarget::WaitUntil(const std::function<bool(const TargetView&)>& condition,
                              std::chrono::milliseconds timeout) const {
    if (!running_) return false;
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return condition(View()); });
}

// Counts matching events from the start of the log, which ClearHistory empties. An occurrence of 2
// returns the second match, 0 never matches, and a timeout returns nullopt.
std::optional<Event> VirtualTarget::WaitForEvent(EventKind kind, std::chrono::milliseconds timeout,
                                                 size_t occurrence) const {
    std::optional<Event> found;
    WaitUntil(
        [&](const TargetView& view) {
            size_t seen = 0;
            for (const Event& e : view.events) {
                if (e.kind == kind && ++seen == occurrence) {
                    found = e;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

bool VirtualTarget::WaitForReceived(size_t count, std::chrono::milliseconds timeout) const {
    // True once at least count bytes have been received since the last ClearHistory.
    return WaitUntil([&](const TargetView& view) { return view.received.size() >= count; }, timeout);
}

}  // namespace sim
