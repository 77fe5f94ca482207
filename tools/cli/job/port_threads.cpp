/*
 * Runs one job on several ports at once, one thread per port, while the calling thread alone draws
 * the console and asks questions. Each port's thread reports through a QueuedSink, which turns
 * every JobSink call into a PortEvent on a shared EventQueue. The calling thread drains the queue
 * and replays each event on that port's console or events sink. It asks queued lock questions one
 * at a time and hands each answer back through the port's ThreadControl, whose Stop also ends a
 * port early. A port's thread posts Done after RunPort returns; the loop ends when every started
 * thread has done so, then joins them.
 */
#include "tools/cli/job/port_threads.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "tools/cli/job/console_job.h"
#include "tools/cli/job/event_sink.h"
#include "tools/cli/system/input_wait.h"
#include "tools/cli/system/interrupts.h"

namespace cli {
namespace {

// What a port's thread told: one JobSink call, or that the port is done.
struct PortEvent {
    // Kind chooses which of value, text and result mean anything; slot names the port in
    // run.ports.
    enum class Kind { Begin, Waiting, Progress, Stopping, Note, Step, Question, End, Done } kind = Kind::Note;
    size_t slot = 0;
    int value = 0;  // the pass, the percent, or whether the stop is ignored
    std::string text;
    PassResult result;
};

// The ports' events for the showing thread, woken as the first one arrives.
class EventQueue {
public:
    // Wakes only when the queue goes from empty to not empty: a waiter is already due for any
    // later push. The wake comes after the lock is released.
    void Push(PortEvent event) {
        bool wasEmpty;
        {
            std::lock_guard lock(mutex_);
            wasEmpty = events_.empty();
            events_.push_back(std::move(event));
        }
        if (wasEmpty) wait_.Wake();
    }
    // Swaps the whole deque out under the lock, so events are replayed without holding it and
    // ports are never blocked by the console.
    std::deque<PortEvent> TakeAll() {
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }
    // Up to ms, or until an event arrives; true when the interrupt fd is readable.
    bool Wait(int interruptFd, int ms) { return wait_.Wait(interruptFd, ms); }

private:
    std::mutex mutex_;
    std::deque<PortEvent> events_;
    WakeableWait wait_;
};

class QueuedSink : public JobSink {
public:
    QueuedSink(EventQueue& queue, size_t slot, const EventStream* events)
        : queue_(queue), slot_(slot), events_(events) {}
    // Only an --events stream can lose its reader; without one this is always false.
    bool ReaderGone() const override { return events_ && events_->ReaderGone(); }
    void Begin(uint32_t pass) override { Push(PortEvent::Kind::Begin, int(pass)); }
    void Waiting() override { Push(PortEvent::Kind::Waiting); }
    void Progress(int percent) override { Push(PortEvent::Kind::Progress, percent); }
    void Stopping(bool ignored) override { Push(PortEvent::Kind::Stopping, ignored ? 1 : 0); }
    void Note(const std::string& text) override { Push(PortEvent::Kind::Note, 0, text); }
    void Step(const std::string& name) override { Push(PortEvent::Kind::Step, 0, name); }
    void End(const PassResult& result) override {
        PortEvent event = Event(PortEvent::Kind::End);
        event.result = result;
        queue_.Push(std::move(event));
    }
    // Nothing to do here: the calling thread ticks the view itself.
    void Tick() override {}
    // The bar moves at the pace the showing thread redraws at anyway.
    int ProgressPaceMs() const override { return 50; }
    // Not JobSink calls: ThreadControl posts questions, and the port's thread posts Done once
    // RunPort returns.
    void Question(const std::string& text) { Push(PortEvent::Kind::Question, 0, text); }
    void Done() { Push(PortEvent::Kind::Done); }

private:
    PortEvent Event(PortEvent::Kind kind) const {
        PortEvent event;
        event.kind = kind;
        event.slot = slot_;
        return event;
    }
    void Push(PortEvent::Kind kind, int value = 0, std::string text = {}) {
        PortEvent event = Event(kind);
        event.value = value;
        event.text = std::move(text);
        queue_.Push(std::move(event));
    }
    EventQueue& queue_;
    size_t slot_;
    const EventStream* events_;
};

// A port's side of the stop and the lock question. The showing thread sets
// them; the port's watcher reads them and is woken for them.
class ThreadControl : public JobControl {
public:
    ThreadControl(QueuedSink& sink, std::optional<bool> lock, bool canAsk)
        : sink_(sink), lock_(lock), canAsk_(canAsk) {}
    // No descriptor for the library's watcher to read: a stop or an answer arrives through Wake on
    // the watched wait.
    int Fd() const override { return -1; }
    void OnReadable() override {}
    // A stop for this port alone, or a process-wide interrupt.
    bool StopRequested() const override { return stop_.load() || Interrupted(); }
    // Clears any earlier answer first, so it cannot answer this question. AnswerWithoutAsking may
    // settle it from the lock option or from canAsk; otherwise the question is queued for the
    // calling thread and nullopt returned, and the watcher picks the answer up later through
    // TakeAnswer.
    std::optional<bool> Ask(const std::string& text, JobSink& sink) override {
        {
            std::lock_guard lock(mutex_);
            answer_.reset();
        }
        if (const auto answer = AnswerWithoutAsking(text, lock_, canAsk_, sink)) return answer;
        sink_.Question(text);
        return std::nullopt;
    }
    // Takes the answer once; a second call before a new Answer gives nullopt.
    std::optional<bool> TakeAnswer() override {
        std::lock_guard lock(mutex_);
        return std::exchange(answer_, std::nullopt);
    }
    void Watch(WakeableWait* wait) override {
        std::lock_guard lock(mutex_);
        watched_ = wait;
    }

    // Waking under the same mutex as Watch, so a wait being swapped in or out is never woken after
    // it was dropped.
    void Answer(bool yes) {
        std::lock_guard lock(mutex_);
        answer_ = yes;
        if (watched_) watched_->Wake();
    }
    // The flag is stored before the lock, and StopRequested reads it without the lock.
    void Stop() {
        stop_.store(true);
        std::lock_guard lock(mutex_);
        if (watched_) watched_->Wake();
    }

private:
    QueuedSink& sink_;
    std::optional<bool> lock_;
    bool canAsk_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::optional<bool> answer_;
    WakeableWait* watched_ = nullptr;
};

// Held through unique_ptr so its address never changes while its thread and its control refer to
// it; sink is declared before control, which keeps a reference to it.
struct Port {
    explicit Port(EventQueue& queue, size_t slot, const PortsRun& run)
        : sink(queue, slot, run.events), control(sink, run.lock, run.canAsk) {}
    QueuedSink sink;
    ThreadControl control;
    std::thread thread;
};

}  // namespace

bool RunPortsOnThreads(const PortsRun& run, ConsoleView& view, std::vector<std::vector<PassResult>>& results,
                       std::string& error) {
    const size_t count = run.ports.size();
    results.assign(count, {});
    EventQueue queue;
    std::vector<std::unique_ptr<Port>> ports;
    std::vector<ConsoleSink> shown;  // each port's lines on the console
    std::vector<EventSink> told;     // and its events, with --events
    // Reserving up front keeps each element at one address while the loop adds the rest; each
    // EventSink is built over the ConsoleSink just added.
    shown.reserve(count);
    told.reserve(count);
    for (size_t slot = 0; slot < count; ++slot) {
        ports.push_back(std::make_unique<Port>(queue, slot, run));
        shown.emplace_back(view, int(slot), run.operation, run.findingDevices, run.column, true);
        if (run.events) told.emplace_back(shown.back(), *run.events, run.ports[slot], run.column, run.language);
    }
    // Runs at most once, however often an interrupt or a failed start calls it.
    auto stopAll = [&ports, stopped = false]() mutable {
        if (stopped) return;
        stopped = true;
        for (auto& port : ports) port->control.Stop();
    };

    // Counts only threads that started; each posts exactly one Done, which the loop counts down.
    size_t running = 0;
    {
        // The ports' threads, and the library's threads they start, leave the
        // signals to this one.
        SignalsBlocked blocked;
        for (size_t slot = 0; slot < count; ++slot) {
            Port& port = *ports[slot];
            try {
                // The result slot is taken by reference; results was sized before, and nothing
                // resizes it while threads run.
                port.thread = std::thread([&run, &port, &result = results[slot], slot] {
                    result = RunPort(*run.job, run.ports[slot], port.sink, port.control);
                    port.sink.Done();
                });
            } catch (const std::system_error& e) {
                error = "cannot start a thread for " + run.ports[slot] + ": " + e.what();
                break;
            }
            ++running;
        }
    }
    if (running < count) stopAll();

    std::deque<std::pair<size_t, std::string>> questions;  // asked one at a time, in the order they came
    while (running > 0) {
        // Waits at most 10 ms, so the view keeps ticking with no events.
        if (queue.Wait(InterruptFd(), 10)) TakeInterrupt();
        for (PortEvent& event : queue.TakeAll()) {
            // With --events each port's events go through its EventSink, which is built over its
            // ConsoleSink; otherwise straight to the console.
            JobSink& sink = run.events ? static_cast<JobSink&>(told[event.slot]) : shown[event.slot];
            switch (event.kind) {
                case PortEvent::Kind::Begin: sink.Begin(uint32_t(event.value)); break;
                case PortEvent::Kind::Waiting: sink.Waiting(); break;
                case PortEvent::Kind::Progress: sink.Progress(event.value); break;
                case PortEvent::Kind::Stopping: sink.Stopping(event.value != 0); break;
                case PortEvent::Kind::Note: sink.Note(event.text); break;
                case PortEvent::Kind::Step: sink.Step(event.text); break;
                case PortEvent::Kind::Question: questions.emplace_back(event.slot, std::move(event.text)); break;
                case PortEvent::Kind::End: sink.End(event.result); break;
                case PortEvent::Kind::Done: --running; break;
            }
        }
        if (Interrupted()) {
            // A stopped port answers its own question No.
            stopAll();
            questions.clear();
        }
        // One question per turn, oldest first, prefixed with the port's name.
        if (!questions.empty()) {
            auto [slot, text] = std::move(questions.front());
            questions.pop_front();
            const bool yes = AskOnTerminal(view, "[" + run.ports[slot] + "] ", text);
            ports[slot]->control.Answer(yes);
        }
        view.Tick();
    }
    for (auto& port : ports)
        if (port->thread.joinable()) port->thread.join();
    // False only when a thread could not be started; results hold what every started port did
    // either way.
    return error.empty();
}

}  // namespace cli
