/*
 * Carries a job on one console. ConsoleSink turns a pass's events into lines of one ConsoleView
 * slot, and ConsoleControl supplies stop requests from the interrupt source and answers to the
 * lock question. PassText and PortErrorLine choose the words shown when a pass ends.
 * AnswerWithoutAsking decides the lock answer from --lock/--no-lock or from the lack of a
 * terminal, and AskOnTerminal asks only when neither applies.
 */
#include "tools/cli/job/console_job.h"

#include "host/texts/added_text.h"
#include "host/texts/ui_text.h"
#include "kelpie_api.h"
#include "platform/utf.h"
#include "tools/cli/output/console_text.h"
#include "tools/cli/output/output_language.h"
#include "tools/cli/system/input_wait.h"
#include "tools/cli/system/interrupts.h"

namespace cli {

// A not-run reason wins over the result code. After that, an open failure with a known port error
// shows the open-COM text instead of the code's own.
std::string PassText(const PassResult& result, kelpie::JobColumn column, int32_t language) {
    if (!result.notRun.empty()) return kelpie::AddedTextUtf8(kelpie::added::NotRun, language);
    if (result.code == ResultComOpenFailed && !result.portError.empty())
        return platform::Utf16ToUtf8(kelpie::UiTextOf(kelpie::text::OpenComError, language));
    // Some results have no text of their own in the window, only a time;
    // a line that says nothing helps nobody at a terminal.
    return platform::Utf16ToUtf8(kelpie::ResultTextAlways(result.code, column, language));
}

std::string PortErrorLine(const PassResult& result) {
    return result.portErrorText.empty() ? result.portError : result.portErrorText;
}

void ConsoleSink::Begin(uint32_t) {
    // With its own numbering the slot counts up from the number it took at construction; otherwise
    // each pass takes the view's next number.
    view_.Begin(slot_, number_ ? (*number_)++ : view_.TakeNumber(), operation_, findingDevices_);
}

void ConsoleSink::End(const PassResult& result) {
    std::string text = PassText(result, column_, view_.Language());
    // The operator labels the board from this line.
    if (result.serialNumber && result.notRun.empty())
        text += " (" + kelpie::AddedTextFill(kelpie::added::SerialNumberGiven, view_.Language(),
                                             {std::to_string(*result.serialNumber)}) + ")";
    // The result line comes first, so the port-error and not-run notes that follow appear beneath
    // it in the same slot.
    view_.End(slot_, text, result.elapsedMs);
    if (!result.portError.empty()) view_.Note(slot_, PortErrorLine(result));
    if (!result.notRun.empty()) view_.Note(slot_, result.notRunText.empty() ? result.notRun : result.notRunText);
}

std::optional<bool> AnswerWithoutAsking(const std::string& question, std::optional<bool> lock, bool canAsk,
                                        JobSink& sink) {
    if (lock) {
        sink.Note(question + kelpie::AddedTextUtf8(*lock ? kelpie::added::AnsweredLock : kelpie::added::AnsweredNoLock,
                                                   OutputLanguage()));
        return *lock;
    }
    if (!canAsk) {
        sink.Note(question + kelpie::AddedTextUtf8(kelpie::added::AnsweredNoTerminal, OutputLanguage()));
        return false;
    }
    return std::nullopt;
}

// The view is suspended so the prompt is not overwritten, and it is resumed even after Ctrl-C. An
// empty or interrupted line counts as No.
bool AskOnTerminal(ConsoleView& view, const std::string& label, const std::string& question) {
    view.Suspend();
    Print(stderr, "%s%s [y/N] ", label.c_str(), question.c_str());
    std::fflush(stderr);
    std::string line;
    if (const auto typed = ReadTerminalLine()) line = *typed;
    else Write(stderr, "\n");
    view.Resume();
    return line == "y" || line == "yes";
}

int ConsoleControl::Fd() const { return InterruptFd(); }

void ConsoleControl::OnReadable() { TakeInterrupt(); }

bool ConsoleControl::StopRequested() const { return Interrupted(); }

// TakeAnswer always returns nothing here, because this control either answers at once or blocks on
// the terminal until a line comes.
std::optional<bool> ConsoleControl::Ask(const std::string& text, JobSink& sink) {
    if (const auto answer = AnswerWithoutAsking(text, lock_, canAsk_, sink)) return answer;
    return AskOnTerminal(view_, "", text);
}

}  // namespace cli
