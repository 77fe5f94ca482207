/*
 * Writes a run as JSON lines, each started by Head with the format version, seconds since
 * construction and the event name, and PortHead adds the port. Emit writes and flushes each line
 * under mutex_, so threads of several ports never interleave. A failed flush or stream error sets
 * readerGone_, which stays set. Progress is thinned per port by time.
 */
#include "tools/cli/output/event_stream.h"

#include "platform/tick.h"
#include "tools/cli/output/console_text.h"

namespace cli {
namespace {

// A sequencer's display needs no more than four steps a second a port.
constexpr uint64_t kProgressEveryMs = 250;

}  // namespace

// startMs_ taken here is the zero for every "t".
EventStream::EventStream(FILE* out) : out_(out), startMs_(platform::MonotonicMs()) {}

json::Object EventStream::Head(const char* event) const {
    json::Object line;
    line.Int("v", kEventsVersion)
        .Add("t", json::Number(double(platform::MonotonicMs() - startMs_) / 1000.0, 3))
        .String("event", event);
    return line;
}

json::Object EventStream::PortHead(const char* event, const std::string& port) const {
    json::Object line = Head(event);
    line.String("port", port);
    return line;
}

void EventStream::Emit(const json::Object& line) {
    std::lock_guard lock(mutex_);
    Write(out_, line.Text() + "\n");
    // ferror stays set once the stream failed, so every later line reports the same, and
    // readerGone_ is never cleared.
    if (std::fflush(out_) != 0 || std::ferror(out_)) readerGone_.store(true);
}

void EventStream::Start(const std::string& command, const std::string& part, const std::vector<std::string>& ports,
                        const std::string& imageJson, const std::string& recipeJson) {
    std::vector<std::string> quoted;
    // Ports are quoted into JSON strings first; json::Array takes the items as finished JSON text.
    for (const std::string& port : ports) quoted.push_back(json::Quote(port));
    json::Object line = Head("start");
    line.String("command", command).String("part", part).Add("ports", json::Array(quoted));
    // The image and recipe are already JSON text, added as they are; when empty their keys are
    // left out.
    if (!imageJson.empty()) line.Add("image", imageJson);
    if (!recipeJson.empty()) line.Add("recipe", recipeJson);
    Emit(line);
}

void EventStream::Pass(const std::string& port, uint32_t pass) { Emit(PortHead("pass", port).Int("pass", pass)); }

void EventStream::Waiting(const std::string& port) { Emit(PortHead("waiting", port)); }

void EventStream::Step(const std::string& port, const std::string& name) {
    Emit(PortHead("step", port).String("step", name));
}

void EventStream::Progress(const std::string& port, int percent) {
    const uint64_t now = platform::MonotonicMs();
    {
        std::lock_guard lock(mutex_);
        const auto last = lastProgressMs_.find(port);
        // A line below 100 % is dropped when the port had one less than 250 ms ago: lines at 0 and
        // 100 ms give only the first, and at 260 ms another goes out. A port's first percentage
        // and 100 % always pass and restart the wait.
        if (percent < 100 && last != lastProgressMs_.end() && now - last->second < kProgressEveryMs) return;
        lastProgressMs_[port] = now;
    }
    Emit(PortHead("progress", port).Int("percent", percent));
}

void EventStream::Stopping(const std::string& port) { Emit(PortHead("stopping", port)); }

void EventStream::Note(const std::string& port, const std::string& text) {
    Emit(PortHead("note", port).String("text", text));
}

void EventStream::Result(const json::Object& run) {
    json::Object line = Head("result");
    // The run's fields follow "v", "t" and "event", in the order the caller built them.
    line.Merge(run);
    if (!resultWarning_.empty()) line.String("warning", resultWarning_);
    Emit(line);
}

void EventStream::Summary(uint32_t passes, uint32_t failures, uint32_t stopped, int exitStatus) {
    Emit(Head("summary")
             .Int("passed", passes)
             .Int("failed", failures)
             .Int("stopped", stopped)
             .Int("exitStatus", exitStatus));
}

// Static and without a clock, so "t" is the literal 0.000; this is for a run refused before a
// stream exists.
std::string EventStream::ErrorLine(const std::string& error, int exitStatus) {
    return json::Object()
        .Int("v", kEventsVersion)
        .Add("t", "0.000")
        .String("event", "error")
        .String("error", error)
        .Int("exitStatus", exitStatus)
        .Text();
}

}  // namespace cli
