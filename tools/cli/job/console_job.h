// A job run in this process: its events go to the console, Ctrl-C stops it,
// and the lock question is asked on the terminal (or answered by --lock / --no-lock).
#pragma once

#include <optional>
#include <string>

#include "host/texts/result_text.h"
#include "tools/cli/job/job_events.h"
#include "tools/cli/output/console_view.h"

namespace cli {

// The text of a pass's message line: the result text, or "Opten COM error".
std::string PassText(const PassResult& result, kelpie::JobColumn column, int32_t language);

class ConsoleSink : public JobSink {
public:
    // With `ownNumbers` the slot counts its message lines itself, from the
    // view's next number, as each of several ports does.
    ConsoleSink(ConsoleView& view, int slot, std::string operation, bool findingDevices, kelpie::JobColumn column,
                bool ownNumbers = false)
        : view_(view), slot_(slot), operation_(std::move(operation)), findingDevices_(findingDevices),
          column_(column) {
        if (ownNumbers) number_ = view.NextNumber();
    }
    void Begin(uint32_t pass) override;
    void Waiting() override { view_.Waiting(slot_); }
    void Progress(int percent) override { view_.Progress(slot_, percent); }
    void Stopping(bool ignored) override { view_.Stopping(slot_, ignored); }
    void Note(const std::string& text) override { view_.Note(slot_, text); }
    void End(const PassResult& result) override;
    void Tick() override { view_.Tick(); }

private:
    ConsoleView& view_;
    int slot_;
    std::string operation_;
    bool findingDevices_;
    kelpie::JobColumn column_;
    std::optional<uint32_t> number_;
};

// The answer that needs nobody at the terminal: the one given on the command
// line, or No when there is no terminal to ask on (said in a note). Nothing
// when the question is to be asked.
// Why the port failed, in the language of the run where it is known.
std::string PortErrorLine(const PassResult& result);

std::optional<bool> AnswerWithoutAsking(const std::string& question, std::optional<bool> lock, bool canAsk,
                                        JobSink& sink);

// Asks on the terminal: y or yes is Yes, anything else No. Ctrl-C answers No
// (and stops the job).
bool AskOnTerminal(ConsoleView& view, const std::string& label, const std::string& question);

class ConsoleControl : public JobControl {
public:
    ConsoleControl(ConsoleView& view, std::optional<bool> lock, bool canAsk)
        : view_(view), lock_(lock), canAsk_(canAsk) {}
    int Fd() const override;
    void OnReadable() override;
    bool StopRequested() const override;
    std::optional<bool> Ask(const std::string& text, JobSink& sink) override;
    std::optional<bool> TakeAnswer() override { return std::nullopt; }

private:
    ConsoleView& view_;
    std::optional<bool> lock_;
    bool canAsk_;
};

}  // namespace cli
