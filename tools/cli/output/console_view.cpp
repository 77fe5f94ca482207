/*
 * Shows job progress on a console in two modes: on a terminal, finished lines queue in pending_
 * and Redraw prints them above a block of live lines that it rewrites in place with ANSI cursor
 * codes, and otherwise each change goes out at once as one plain line. Each slot's Live record
 * runs Begin, then Waiting or Progress, then End, and Begin resets it for the next pass. Quiet()
 * drops notes, prompts and progress but keeps the result lines and lines for slot -1.
 */
#include "tools/cli/output/console_view.h"

#include "host/texts/added_text.h"
#include "host/texts/ui_text.h"
#include "platform/tick.h"
#include "platform/utf.h"
#include "tools/cli/output/console_text.h"

namespace cli {
namespace {

// Width of the bar's track in characters, not counting the brackets and the percentage.
constexpr int kBarWidth = 30;

std::string Utf8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

// Integer division decides the filled part: 37 % gives 37*30/100 = 11 '#' and 19 '-', then "]
// 37%".
std::string Bar(int percent) {
    const int filled = percent * kBarWidth / 100;
    char number[16];
    std::snprintf(number, sizeof number, "] %3d%%", percent);
    return "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') + number;
}

}  // namespace

// Milliseconds as seconds with three decimals: 1234 gives "   [1.234\"]".
std::string ElapsedText(uint32_t elapsedMs) {
    char text[64];
    std::snprintf(text, sizeof text, "   [%.3f\"]", elapsedMs / 1000.0);
    return text;
}

// live_ gets one default, inactive Live for each label, so slot numbers index labels_ and live_
// alike.
ConsoleView::ConsoleView(FILE* out, bool terminal, int32_t language, std::vector<std::string> labels)
    : out_(out), terminal_(terminal), language_(language), labels_(std::move(labels)), live_(labels_.size()) {}

// Marking every slot inactive before the final Redraw erases the live block from a terminal, and
// any pending lines are printed.
ConsoleView::~ConsoleView() {
    for (Live& l : live_) l.active = false;
    Redraw();
}

std::string ConsoleView::Label(int slot) const {
    // A single port and an out-of-range slot such as -1 both get no prefix.
    if (labels_.size() < 2 || slot < 0 || size_t(slot) >= labels_.size()) return "";
    return "[" + labels_[size_t(slot)] + "] ";
}

std::string ConsoleView::Header(int slot, uint32_t number, const std::string& operation) const {
    char counter[16];
    // Zero-padded to at least three digits: 7 gives "[A] 007 - update =>" for label "A".
    std::snprintf(counter, sizeof counter, "%03u", number);
    return Label(slot) + counter + " - " + operation + " =>";
}

std::string ConsoleView::Prompt(const Live& live) const {
    return Utf8(kelpie::UiTextOf(live.findingDevices ? kelpie::text::FindingDevices : kelpie::text::RepowerPrompt,
                                 language_));
}

void ConsoleView::Print(const std::string& text) {
    if (!out_) return;
    // Flushing after each write makes a partial redraw with no newline, like the cursor moves,
    // appear at once.
    Write(out_, text.c_str());
    std::fflush(out_);
}

void ConsoleView::Line(const std::string& text) {
    // Plain output has no live block to keep below, so the line goes out at once; a terminal
    // queues it for Redraw.
    if (!terminal_) {
        Print(text + "\n");
        return;
    }
    pending_.push_back(text);
    Redraw();
}

void ConsoleView::MessageLine(int slot, uint32_t number, const std::string& operation, const std::string& text,
                              uint32_t elapsedMs) {
    Line(Header(slot, number, operation) + text + ElapsedText(elapsedMs));
}

void ConsoleView::Begin(int slot, uint32_t number, const std::string& operation, bool findingDevices) {
    // at() throws for a slot outside live_, slot -1 included, so these calls need a real port.
    Live& l = live_.at(size_t(slot));
    // Resetting the whole record drops the last pass's phase, percent, decile and stopping flags.
    l = Live{};
    l.active = true;
    l.number = number;
    l.operation = operation;
    l.findingDevices = findingDevices;
    Redraw();
}

void ConsoleView::Waiting(int slot) {
    Live& l = live_.at(size_t(slot));
    // Repeated calls keep the first waitingSince, so the blink keeps its rhythm and plain output
    // prints the prompt only once per wait.
    if (l.phase == Live::Phase::Waiting) return;
    l.phase = Live::Phase::Waiting;
    l.waitingSince = platform::MonotonicMs();
    if (!terminal_ && !Quiet()) Print(Label(slot) + Prompt(l) + "\n");
    Redraw();
}

void ConsoleView::Progress(int slot, int percent) {
    Live& l = live_.at(size_t(slot));
    // The clock for the rate starts at the first percentage after another phase, not at Begin.
    if (l.phase != Live::Phase::Progress) l.progressSince = platform::MonotonicMs();
    l.phase = Live::Phase::Progress;
    l.percent = percent;
    if (!terminal_) {
        if (Quiet()) return;
        // Plain output: one line per tenth, so a log shows the job moving without drowning in it.
        const int decile = percent / 10;
        // With 37 % the decile is 3 and "30%" is printed; 38 % and 39 % print nothing until 40 %
        // starts decile 4.
        if (decile != l.lastPlainDecile) {
            l.lastPlainDecile = decile;
            const std::string figures = Figures(l, platform::MonotonicMs());
            Print(Label(slot) + std::to_string(decile * 10) + "%" + (figures.empty() ? "" : "  " + figures) + "\n");
        }
        return;
    }
    Redraw();
}

std::string ConsoleView::Figures(const Live& live, uint64_t now) const {
    // Without an image size or before any percentage, nothing is shown.
    if (imageBytes_ == 0 || live.percent < 0) return "";
    const double total = imageBytes_ / 1024.0;
    const double done = total * live.percent / 100.0;
    char doneText[32], totalText[32];
    std::snprintf(doneText, sizeof doneText, "%.1f", done);
    std::snprintf(totalText, sizeof totalText, "%.1f", total);
    std::string text = kelpie::AddedTextFill(kelpie::added::ProgressBytes, language_, {doneText, totalText});
    const double seconds = double(now - live.progressSince) / 1000.0;
    // The first percentage starts the clock; a rate needs some time and bytes behind it.
    if (seconds >= 0.5 && done > 0) {
        const double rate = done / seconds;
        char rateText[32], leftText[32];
        std::snprintf(rateText, sizeof rateText, "%.1f", rate);
        std::snprintf(leftText, sizeof leftText, "%.0f", (total - done) / rate + 0.5);
        text += kelpie::AddedTextFill(kelpie::added::ProgressRate, language_, {rateText, leftText});
    }
    return text;
}

void ConsoleView::Stopping(int slot, bool ignored) {
    Live& l = live_.at(size_t(slot));
    // Only the first stop request of a pass prints a note; Begin clears the flag.
    if (l.stopping) return;
    l.stopping = true;
    l.stopIgnored = ignored;
    Note(slot, kelpie::AddedTextUtf8(ignored ? kelpie::added::StoppingLoader : kelpie::added::Stopping, language_));
}

void ConsoleView::Note(int slot, const std::string& text) {
    // Quiet drops a port's notes but keeps the ones for the whole job (slot -1).
    if (Quiet() && slot >= 0) return;
    Line(Label(slot) + text);
}

void ConsoleView::End(int slot, const std::string& resultText, uint32_t elapsedMs) {
    Live& l = live_.at(size_t(slot));
    // Inactive, the slot's live line disappears at the next Redraw, which Line below triggers.
    l.active = false;
    if (resultNote_.empty()) return MessageLine(slot, l.number, l.operation, resultText, elapsedMs);
    Line(Header(slot, l.number, l.operation) + resultText + ElapsedText(elapsedMs) + "  [" + resultNote_ + "]");
}

std::string ConsoleView::LiveText(int slot, uint64_t now) const {
    const Live& l = live_.at(size_t(slot));
    std::string text = Header(slot, l.number, l.operation);
    switch (l.phase) {
        case Live::Phase::Starting: break;
        case Live::Phase::Waiting:
            // Blinks as in the window: 300 ms shown, 200 ms not.
            if ((now - l.waitingSince) % 500 < 300) text += Prompt(l);
            break;
        case Live::Phase::Progress: {
            text += Bar(l.percent);
            const std::string figures = Figures(l, now);
            if (!figures.empty()) text += "  " + figures;
            break;
        }
    }
    return text;
}

void ConsoleView::Tick() {
    if (terminal_) Redraw();
}

void ConsoleView::Suspend() {
    if (!terminal_) return;
    suspended_ = true;
    Redraw();
}

void ConsoleView::Resume() {
    if (!terminal_) return;
    suspended_ = false;
    Redraw();
}

// Builds the live block fresh on each call, then moves the cursor up over the block drawn before,
// prints the queued lines and the new block, and clears below.
void ConsoleView::Redraw() {
    if (!terminal_) return;
    const uint64_t now = platform::MonotonicMs();
    std::string live;
    int lines = 0;
    // When suspended or quiet the block is empty, so the old live lines are wiped and none are
    // drawn.
    if (!suspended_ && !Quiet()) {
        for (size_t s = 0; s < live_.size(); ++s) {
            if (!live_[s].active) continue;
            live += "\r\033[K" + LiveText(int(s), now) + "\n";
            ++lines;
        }
    }
    // Tick calls this every few milliseconds, and this check keeps the terminal silent unless a
    // line, a blink or a percentage changed.
    if (pending_.empty() && live == lastDrawn_ && lines == drawn_) return;
    std::string text;
    // Moves up drawn_ lines to the top of the old block, so the pending lines overwrite it instead
    // of scrolling below it.
    if (drawn_ > 0) text += "\r\033[" + std::to_string(drawn_) + "A";
    for (const std::string& line : pending_) text += "\r\033[K" + line + "\n";
    pending_.clear();
    // The trailing erase-below clears old live lines left over when the new block is shorter.
    text += live + "\033[J";
    drawn_ = lines;
    lastDrawn_ = live;
    Print(text);
}

}  // namespace cli
