/*
 * Forwards each event first to the --events stream under this port's name, then to the sink that
 * shows it. At End the result goes to the stream as RunJson's document rather than as text.
 */
#include "tools/cli/job/event_sink.h"

#include "tools/cli/output/job_report.h"

namespace cli {

void EventSink::Begin(uint32_t pass) {
    events_.Pass(port_, pass);
    shown_.Begin(pass);
}

void EventSink::Waiting() {
    events_.Waiting(port_);
    shown_.Waiting();
}

void EventSink::Progress(int percent) {
    events_.Progress(port_, percent);
    shown_.Progress(percent);
}

void EventSink::Stopping(bool ignored) {
    events_.Stopping(port_);
    shown_.Stopping(ignored);
}

void EventSink::Note(const std::string& text) {
    events_.Note(port_, text);
    shown_.Note(text);
}

void EventSink::Step(const std::string& name) {
    events_.Step(port_, name);
    shown_.Step(name);
}

void EventSink::End(const PassResult& result) {
    events_.Result(RunJson(port_, result, column_, language_));
    shown_.End(result);
}

}  // namespace cli
