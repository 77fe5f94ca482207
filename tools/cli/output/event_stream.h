// --events: a run told as it happens, one JSON object per line on standard
// output, for test sequencers in any language. Every line has the format's
// version "v", the seconds since the run began "t" and the "event"; a port's
// events name their "port". The kinds, in the order a run tells them:
//   start     command, part, ports, and the image for an update
//   pass      a pass begins on a port (its number)
//   waiting   the port waits for its board (power it, or reset it)
//   step      a step of the library's call ("handshake", "erase", "block 3")
//   progress  percent, at most every 250 ms a port (and always 100)
//   stopping  a stop was asked for
//   note      a sentence for people (the lock question's answer, why a port failed)
//   result    a pass ended: the fields of a run of --json
//   summary   passes, failures, stopped and the exit status; always the last line
// or, when the command line or the image is refused before anything starts,
//   error     the sentence and the exit status, the only line.
// Every line is valid UTF-8 and flushed as it is written.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/cli/output/json.h"

namespace cli {

inline constexpr int kEventsVersion = 2;

class EventStream {
public:
    explicit EventStream(FILE* out);

    void Start(const std::string& command, const std::string& part, const std::vector<std::string>& ports,
               const std::string& imageJson, const std::string& recipeJson = {});
    // A warning every result line carries from now on ("recipe not signed").
    void SetResultWarning(std::string warning) { resultWarning_ = std::move(warning); }
    void Pass(const std::string& port, uint32_t pass);
    void Waiting(const std::string& port);
    void Step(const std::string& port, const std::string& name);
    void Progress(const std::string& port, int percent);
    void Stopping(const std::string& port);
    void Note(const std::string& port, const std::string& text);
    // `run`: the fields of a run of --json, its port first.
    void Result(const json::Object& run);
    void Summary(uint32_t passes, uint32_t failures, uint32_t stopped, int exitStatus);

    // True once a line could not be written: whoever read the events is gone,
    // and no board should start that nobody follows. Any thread.
    bool ReaderGone() const { return readerGone_.load(); }

    // The line of a run refused before it began (also without a stream).
    static std::string ErrorLine(const std::string& error, int exitStatus);

private:
    std::string resultWarning_;
    // "v", "t" and "event", to which the caller adds its fields.
    json::Object Head(const char* event) const;
    json::Object PortHead(const char* event, const std::string& port) const;
    void Emit(const json::Object& line);

    FILE* out_;
    std::atomic<bool> readerGone_{false};
    uint64_t startMs_;
    std::mutex mutex_;
    std::map<std::string, uint64_t> lastProgressMs_;
};

}  // namespace cli
