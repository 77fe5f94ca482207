// A port's events told twice: to the sink that shows them to people, and as
// --events lines. Runs where the console's sinks run, on the thread that
// alone writes to the console.
#pragma once

#include <string>

#include "host/texts/result_text.h"
#include "tools/cli/job/job_events.h"
#include "tools/cli/output/event_stream.h"

namespace cli {

class EventSink : public JobSink {
public:
    EventSink(JobSink& shown, EventStream& events, std::string port, kelpie::JobColumn column, int32_t language)
        : shown_(shown), events_(events), port_(std::move(port)), column_(column), language_(language) {}
    void Begin(uint32_t pass) override;
    void Waiting() override;
    void Progress(int percent) override;
    void Stopping(bool ignored) override;
    void Note(const std::string& text) override;
    void Step(const std::string& name) override;
    void End(const PassResult& result) override;
    void Tick() override { shown_.Tick(); }
    int ProgressPaceMs() const override { return shown_.ProgressPaceMs(); }
    bool ReaderGone() const override { return events_.ReaderGone(); }

private:
    JobSink& shown_;
    EventStream& events_;
    std::string port_;
    kelpie::JobColumn column_;
    int32_t language_;
};

}  // namespace cli
