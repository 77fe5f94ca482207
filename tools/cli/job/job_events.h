// A pass of a job on one port, and the two sides of it that are not the
// library: where its events go (a sink) and where stop requests and answers
// to the lock question come from (a control). The console, for one port, and
// the queue to the thread that shows every port, for several, are the two
// kinds of each, so one port or many run the same code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "kelpie_api.h"

namespace cli {

class WakeableWait;

struct PassResult {
    uint32_t pass = 0;
    int32_t code = 0;  // the library's result code; 102 when the port could not be opened
    uint32_t elapsedMs = 0;
    std::vector<uint8_t> data;  // what a dump read
    std::string portError;      // why the port could not be opened, or that it went away
    std::string portErrorText;  // the same in the language of the run, for people; empty: portError
    std::string identityJson;   // who answered, as a JSON object; empty when nobody did
    std::string recordId;       // the production record kept of this pass; empty when none
    std::string startedAt;      // UTC, ISO 8601
    std::optional<uint64_t> serialNumber;
    std::string notRun;         // why the pass never reached for the board (no serial number)
    std::string notRunText;     // the same in the language of the run, for people; empty: notRun
    // Update: program blocks (data frames on the loader path) sent, and left
    // out because they were all 0xFF where the job erased.
    std::optional<uint32_t> blocksSent;
    std::optional<uint32_t> blocksSkipped;
    std::string stoppedIn;  // the operator's stop: the step the pass was in ("erase")
    // Verify: the first range of the image whose flash differs.
    std::optional<KelpieFlashRange> differingRange;
    // Read: the flash, for its file; documents and events give its length only.
    std::vector<uint8_t> flash;
};

class JobSink {
public:
    virtual ~JobSink() = default;
    virtual void Begin(uint32_t pass) = 0;
    virtual void Waiting() = 0;  // the library waits for the target
    virtual void Progress(int percent) = 0;
    virtual void Stopping(bool ignored) = 0;  // ignored: the running path does not read the stop cell
    virtual void Note(const std::string& text) = 0;
    // A step of the library's call, by its English name ("erase", "block 3"),
    // for those who follow a run by its events.
    virtual void Step(const std::string&) {}
    virtual void End(const PassResult& result) = 0;
    virtual void Tick() = 0;
    // How often the call's watcher looks at the progress cell for this sink:
    // a terminal's bar moves at the window's pace; a pipe needs it less often.
    virtual int ProgressPaceMs() const { return 10; }
    // Whoever follows the run is gone (its events cannot be written): the
    // board in hand finishes, and no further board starts. Any thread.
    virtual bool ReaderGone() const { return false; }
};

class JobControl {
public:
    virtual ~JobControl() = default;
    // Readable when a stop request or an answer may have come; -1 for none.
    virtual int Fd() const = 0;
    virtual void OnReadable() = 0;
    virtual bool StopRequested() const = 0;
    // The library asks a Yes/No question. The answer now, or nothing when it
    // comes later through TakeAnswer.
    virtual std::optional<bool> Ask(const std::string& text, JobSink& sink) = 0;
    virtual std::optional<bool> TakeAnswer() = 0;
    // The wait of the call being watched, to cut short when a stop or an
    // answer comes; null once the call has ended.
    virtual void Watch(WakeableWait*) {}
};

}  // namespace cli
