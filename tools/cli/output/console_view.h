// What people see while jobs run: message lines in the window's format
// ("%03d - %s =>", the result text, the elapsed time), and for each running
// job a live line with the prompt or a progress bar. On a terminal the live
// lines are redrawn in place; otherwise each change is one plain line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace cli {

class ConsoleView {
public:
    // One slot per port; labels are shown in front of its lines when there are
    // several ports. Without `out` nothing is shown.
    ConsoleView(FILE* out, bool terminal, int32_t language, std::vector<std::string> labels);
    ~ConsoleView();

    bool Terminal() const { return terminal_; }
    // The size of the image a job programs, so progress can say bytes, rate and time left.
    void SetImageBytes(uint32_t bytes) { imageBytes_ = bytes; }
    int32_t Language() const { return language_; }
    // -1: only the result lines, the summary and lines about the job as a
    // whole; 0: as well the notes, the prompt and the progress; 1: the same (the
    // steps come as notes).
    void SetVerbosity(int verbosity) { verbosity_ = verbosity; }
    bool Quiet() const { return verbosity_ < 0; }

    // The shared line counter: each line takes the next number. The ports of
    // a run with several count their own lines on from NextNumber().
    uint32_t TakeNumber() { return counter_++; }
    uint32_t NextNumber() const { return counter_; }

    // Slot -1 is no port: a line about the job as a whole.
    // A whole line, above the live lines.
    void Line(const std::string& text);
    // "%03d - %s =>" + text + "   [%.3f\"]" as one finished line.
    void MessageLine(int slot, uint32_t number, const std::string& operation, const std::string& text,
                     uint32_t elapsedMs);

    void Begin(int slot, uint32_t number, const std::string& operation, bool findingDevices);
    void Waiting(int slot);
    void Progress(int slot, int percent);
    void Stopping(int slot, bool ignored);
    void End(int slot, const std::string& resultText, uint32_t elapsedMs);
    // Said after every result line from now on ("recipe not signed").
    void SetResultNote(std::string note) { resultNote_ = std::move(note); }
    void Note(int slot, const std::string& text);

    // Redraws the blinking prompt; call every few milliseconds.
    void Tick();
    // Takes the live lines off the terminal (to ask a question), and puts them back.
    void Suspend();
    void Resume();

private:
    struct Live {
        bool active = false;
        uint32_t number = 0;
        std::string operation;
        bool findingDevices = false;
        enum class Phase { Starting, Waiting, Progress } phase = Phase::Starting;
        int percent = -1;
        uint64_t progressSince = 0;  // when the first percentage came
        int lastPlainDecile = -1;
        bool stopping = false;
        bool stopIgnored = false;
        uint64_t waitingSince = 0;
    };

    std::string resultNote_;
    std::string Label(int slot) const;
    std::string Header(int slot, uint32_t number, const std::string& operation) const;
    std::string LiveText(int slot, uint64_t now) const;
    std::string Prompt(const Live& live) const;
    // "12.0 of 30.0 KiB, 10.4 KiB/s, 2 s left" for the live progress; empty without an image size.
    std::string Figures(const Live& live, uint64_t now) const;
    void Redraw();
    void Print(const std::string& text);

    FILE* out_;
    bool terminal_;
    int32_t language_;
    std::vector<std::string> labels_;
    std::vector<Live> live_;
    std::vector<std::string> pending_;  // finished lines not yet printed above the live lines
    int drawn_ = 0;                     // live lines on the terminal now
    bool suspended_ = false;
    std::string lastDrawn_;
    uint32_t counter_ = 0;
    uint32_t imageBytes_ = 0;
    int verbosity_ = 0;
};

// "   [%.3f\"]" of milliseconds.
std::string ElapsedText(uint32_t elapsedMs);

}  // namespace cli
