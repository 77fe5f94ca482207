/*
 * Closes a run from the per-port lists of PassResult that a JobReport holds. It turns them into an
 * exit status, prints the summary lines, writes what dump or read brought, then sends the summary
 * event and, for --json, one document on standard output. FinishReport goes in that order, so the
 * event and the document carry the exit status after any output-file failure.
 */
#include "tools/cli/output/job_report.h"

#include <cstdio>

#include "host/texts/added_text.h"
#include "host/texts/result_names.h"
#include "host/texts/result_text.h"
#include "kelpie_api.h"
#include "platform/utf.h"
#include "tools/cli/job/console_job.h"
#include "tools/cli/output/console_text.h"
#include "tools/cli/output/exit_status.h"
#include "tools/cli/output/json.h"

namespace cli {
namespace {

// Pass outcomes in the three groups the summaries show.
struct Counts {
    uint32_t passes = 0, failures = 0, stopped = 0;
};

// Every code other than ResultPass and ResultStopped counts as a failure.
Counts Count(const std::vector<PassResult>& results) {
    Counts c;
    for (const PassResult& r : results) {
        if (r.code == ResultPass) {
            ++c.passes;
        } else if (r.code == ResultStopped) {
            ++c.stopped;
        } else {
            ++c.failures;
        }
    }
    return c;
}

std::string CountsText(const Counts& c, int32_t language) {
    return kelpie::AddedTextFill(kelpie::added::Counts, language,
                                 {std::to_string(c.passes), std::to_string(c.failures), std::to_string(c.stopped)});
}

// Two upper-case hex digits per byte with no separators: {0x0A, 0xFF} gives "0AFF".
std::string HexBytes(const std::vector<uint8_t>& data) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : data) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// 16 bytes a line with their offset, and the printable ones beside them.
void PrintHexDump(ConsoleView& view, const std::string& label, const std::vector<uint8_t>& data) {
    for (size_t row = 0; row < data.size(); row += 16) {
        char line[128];
        int n = std::snprintf(line, sizeof line, "%s%04zX: ", label.c_str(), row);
        std::string ascii;
        // A short last row is padded with three spaces per missing byte, so its text column starts
        // where the full rows' do.
        for (size_t i = row; i < row + 16; ++i) {
            if (i < data.size()) {
                n += std::snprintf(line + n, sizeof line - size_t(n), "%02X ", data[i]);
                // Bytes outside printable ASCII show as '.'.
                ascii += (data[i] >= 0x20 && data[i] < 0x7F) ? char(data[i]) : '.';
            } else {
                n += std::snprintf(line + n, sizeof line - size_t(n), "   ");
            }
        }
        view.Line(std::string(line) + " " + ascii);
    }
}

}  // namespace

int PassExitStatus(const PassResult& result) {
    // A pass that was not run because of the log gets kExitLog whatever its code says.
    if (!result.notRun.empty()) return kExitLog;
    return ExitStatusForResult(result.code);
}

int ExitStatusOf(const JobReport& report) {
    std::vector<int> statuses;
    for (const std::vector<PassResult>& results : report.results) {
        const Counts c = Count(results);
        for (const PassResult& r : results) {
            // With repeat 0, a stopped pass does not count against a port that passed at least
            // once; on a port with no pass it still counts.
            if (report.repeat == 0 && r.code == ResultStopped && c.passes > 0) continue;
            statuses.push_back(PassExitStatus(r));
        }
    }
    return CombinedExitStatus(statuses);
}

json::Object RunJson(const std::string& port, const PassResult& r, kelpie::JobColumn column, int32_t language) {
    json::Object run;
    run.String("port", port)
        .Int("pass", r.pass)
        .Int("code", r.code)
        .String("name", !r.notRun.empty() ? "" : kelpie::ResultName(r.code))
        .String("text", PassText(r, column, language))
        .Add("seconds", json::Number(r.elapsedMs / 1000.0, 3))
        .Int("exitStatus", PassExitStatus(r));
    if (!r.portError.empty()) run.String("portError", r.portError);
    if (!r.data.empty()) run.String("data", HexBytes(r.data));
    if (!r.identityJson.empty()) run.Add("identity", r.identityJson);
    if (!r.startedAt.empty()) run.String("startedAt", r.startedAt);
    if (!r.recordId.empty()) run.String("recordId", r.recordId);
    // A pass that was recorded but kept nowhere a reader finds it: no id to look up.
    else if (!r.startedAt.empty()) run.Add("recordId", "null");
    if (r.serialNumber) run.Add("serialNumber", std::to_string(*r.serialNumber));
    if (!r.notRun.empty()) run.String("notRun", r.notRun);
    if (r.blocksSent) run.Int("blocksSent", *r.blocksSent);
    if (r.blocksSkipped) run.Int("blocksSkipped", *r.blocksSkipped);
    if (!r.stoppedIn.empty()) run.String("stoppedIn", r.stoppedIn);
    if (!r.flash.empty()) run.Int("bytes", int64_t(r.flash.size()));
    if (r.differingRange) {
        char range[40];
        // The end is inclusive: start 0x0100 with count 16 gives "0x0100-0x010F".
        std::snprintf(range, sizeof range, "0x%04X-0x%04X", r.differingRange->start,
                      r.differingRange->start + r.differingRange->count - 1);
        run.String("differsAt", range);
    }
    return run;
}

int FinishReport(const JobReport& report, const JobOptions& options, int exitStatus, ConsoleView& view,
                 EventStream* events) {
    // Only dump has its own column; every other command uses the update column's texts.
    const kelpie::JobColumn column = report.command == "dump" ? kelpie::JobColumn::Dump : kelpie::JobColumn::Update;

    Counts total;
    for (const auto& results : report.results) {
        const Counts c = Count(results);
        total.passes += c.passes;
        total.failures += c.failures;
        total.stopped += c.stopped;
    }
    // One port run once needs no summary; per-port lines appear only for several ports.
    if (report.ports.size() > 1 || report.repeat != 1) {
        view.Line(kelpie::AddedTextFill(kelpie::added::Summary, view.Language(), {CountsText(total, view.Language())}));
        if (report.ports.size() > 1)
            for (size_t i = 0; i < report.ports.size() && i < report.results.size(); ++i)
                view.Line("  " + report.ports[i] + ": " + CountsText(Count(report.results[i]), view.Language()));
    }

    // What a dump read: to the file, or on screen.
    if (report.command == "dump") {
        if (!options.output.empty()) {
            // Only the first port's last pass goes to the file; with no results an empty list
            // stands in, and nothing is written.
            const std::vector<PassResult>& results = report.results.empty() ? std::vector<PassResult>{}
                                                                             : report.results.front();
            if (!results.empty() && !results.back().data.empty()) {
                const std::vector<uint8_t>& data = results.back().data;
                FILE* file = platform::OpenFileUtf8(options.output, "wb");
                const bool written = file && std::fwrite(data.data(), 1, data.size(), file) == data.size();
                // A failed close counts as a failed write too, so buffered bytes that never
                // reached the file are caught.
                if (file && std::fclose(file) != 0) exitStatus = kExitOutput;
                if (!written) {
                    view.Line("kelpie: cannot write " + options.output);
                    exitStatus = kExitOutput;
                }
            }
        } else if (!options.json) {
            for (size_t i = 0; i < report.results.size(); ++i)
                for (const PassResult& r : report.results[i])
                    if (!r.data.empty())
                        PrintHexDump(view, report.ports.size() > 1 ? "[" + report.ports[i] + "] " : "", r.data);
        }
    }

    // What read brought: to the file, or to standard output when it is "-".
    if (report.command == "read" && !report.results.empty() && !report.results.front().empty() &&
        !report.results.front().back().flash.empty()) {
        const std::vector<uint8_t>& data = report.results.front().back().flash;
        // "-" means standard output, which is flushed rather than closed so later output still
        // works.
        const bool toStdout = options.output == "-";
        FILE* file = toStdout ? stdout : platform::OpenFileUtf8(options.output, "wb");
        bool written = file && std::fwrite(data.data(), 1, data.size(), file) == data.size();
        if (file && (toStdout ? std::fflush(file) : std::fclose(file)) != 0) written = false;
        if (!written) {
            view.Line("kelpie: cannot write " + options.output);
            exitStatus = kExitOutput;
        } else if (!toStdout) {
            char from[16];
            // The message gives the start address in hex, 0000 when no range was given.
            std::snprintf(from, sizeof from, "%04X", options.range ? options.range->start : 0u);
            view.Line(kelpie::AddedTextFill(kelpie::added::ReadWritten, view.Language(),
                                            {std::to_string(data.size()), from, options.output}));
        }
    }

    // The event's exit status already includes any failure to write the output file above.
    if (events) events->Summary(total.passes, total.failures, total.stopped, exitStatus);
    if (options.json) {
        std::vector<std::string> runs;
        for (size_t i = 0; i < report.results.size(); ++i)
            for (const PassResult& r : report.results[i])
                runs.push_back(RunJson(report.ports[i], r, column, options.language).Text());
        json::Object doc;
        doc.String("command", report.command).String("part", report.part);
        if (!report.imageJson.empty()) doc.Add("image", report.imageJson);
        if (!report.recipeJson.empty()) doc.Add("recipe", report.recipeJson);
        doc.Add("runs", json::Array(runs))
            // "passes" and "failures" stay beside the plainer names for the
            // scripts that were written against them.
            .Add("summary", json::Object()
                                .Int("passed", total.passes)
                                .Int("failed", total.failures)
                                .Int("stopped", total.stopped)
                                .Int("passes", total.passes)
                                .Int("failures", total.failures)
                                .Text())
            .Int("exitStatus", exitStatus);
        // The document is one line on standard output and is flushed at once.
        Print(stdout, "%s\n", doc.Text().c_str());
        std::fflush(stdout);
    }
    return exitStatus;
}

}  // namespace cli
