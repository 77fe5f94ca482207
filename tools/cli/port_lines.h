// The lines a port's process and the process that started it exchange, the
// same on every system: the port's events go up one line each, stop requests
// and answers come down one byte each.
//
// Up: B pass | W | P percent | S ignored (1/0) | N text | Q text |
// E pass code ms portError-hex data-hex identity-hex record-hex, where the
// record is its id, start, serial number, why the pass did not run and the
// blocks sent and left out (empty when not an update), the port's error and
// why the pass did not run in the run's language, between tabs.
// Down: S (stop), Y, N (the answer to the last Q).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/cli/console_view.h"
#include "tools/cli/job_events.h"
#include "tools/cli/port_processes.h"

namespace cli {

// A port's process: its events as lines. `write` takes one whole line with
// its '\n'; a parent that is gone is the writer's to ignore.
class ReportSink : public JobSink {
public:
    using Write = std::function<void(const std::string&)>;
    explicit ReportSink(Write write) : write_(std::move(write)) {}
    void Begin(uint32_t pass) override;
    void Waiting() override;
    void Progress(int percent) override;
    void Stopping(bool ignored) override;
    void Note(const std::string& text) override;
    void End(const PassResult& result) override;
    void Tick() override {}
    int ProgressPaceMs() const override { return 50; }
    void Question(const std::string& text);

private:
    Write write_;
};

// What a port's process has heard from its parent.
struct ControlBytes {
    bool stop = false;
    std::optional<bool> answer;
    void Take(const char* bytes, size_t count);
};

// The parent: every port's lines shown on the view as they come, the lock
// questions asked on its terminal, the results kept in the order of the ports.
class PortReports {
public:
    // Bytes to one port's process (its answers and the stop).
    using Send = std::function<void(size_t slot, const std::string& bytes)>;
    PortReports(const PortsRun& run, ConsoleView& view, std::vector<std::vector<PassResult>>& results, Send send);

    // Bytes read from a port's process; every whole line among them is handled.
    void Take(size_t slot, const char* bytes, size_t count);
    // Asks every port to stop (once).
    void StopAll();
    // The port's process has ended: a pass it had begun ends without a result.
    void Ended(size_t slot);

private:
    struct Port {
        std::string partial;
        bool inPass = false;
        uint32_t pass = 0;
        uint32_t number = 0;  // of its next message line: each port counts its own
    };
    void Handle(size_t slot, const std::string& line);

    const PortsRun& run_;
    ConsoleView& view_;
    std::vector<std::vector<PassResult>>& results_;
    Send send_;
    std::vector<Port> ports_;
    bool stopSent_ = false;
};

// The E line's fields after "E ", and back; false when the text is not one.
std::string EndFields(const PassResult& result);
bool ParseEndFields(const std::string& text, PassResult& result);

}  // namespace cli
