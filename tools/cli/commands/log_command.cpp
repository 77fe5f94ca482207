// kelpie log: the records of the boards, as a list or a yield report.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/texts/result_text.h"
#include "platform/utf.h"
#include "records/columns.h"
#include "records/begun_records.h"
#include "records/iso_time.h"
#include "records/log_files.h"
#include "records/postgres_store.h"
#include "records/recorder.h"
#include "records/safe_text.h"
#include "records/yield_figures.h"
#include "records/yield_report.h"
#include "tools/cli/commands/commands.h"
#include "tools/cli/commands/help_texts.h"
#include "tools/cli/options/job_options.h"
#include "tools/cli/options/log_settings.h"
#include "tools/cli/output/console_text.h"
#include "tools/cli/output/exit_status.h"
#include "tools/cli/output/json.h"

namespace cli {
namespace {

// Text is the default; summary forces Json; --csv sets Csv.
enum class Format { Text, Json, Csv };

struct LogOptions {
    // Set by the first word "report", which writes HTML into output.
    bool report = false;
    bool summary = false;  // the report's figures as JSON
    int32_t language = 0;  // of the result texts in the report and the summary
    // Empty means LogTarget picks the station's log or the default file.
    std::string target;
    // Filled from --since, --until, --part, --port, --station, --result, --serial and --limit, and
    // passed to the store's Query.
    records::Filter filter;
    std::string selection;  // the filters as given, for the report's heading
    Format format = Format::Text;
    // Only report takes --output; the parser refuses it otherwise.
    std::string output;
    bool help = false;
};

// Accepts decimal digits only, at most 18 of them, so stoull cannot overflow. Example: "007" gives
// 7. An empty string, "-1", "1e3" or any 19-digit text is refused.
bool ParseCount(const std::string& text, uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18) return false;
    value = std::stoull(text);
    return true;
}

// Options that take a value from the next argument when given without "=".
bool TakesValue(const std::string& arg) {
    for (const char* name : {"--log", "--lang", "--since", "--until", "--part", "--port", "--station", "--result",
                             "--serial", "--limit", "--output", "-o"})
        if (arg == name) return true;
    return false;
}

// Options of dump, info and update that people may carry over to log.
bool KnownElsewhere(const std::string& arg) {
    // This list only changes the wording of the error; none of these options is accepted by log.
    for (const char* name : {"-q", "--quiet", "-v", "--verbose", "-p", "-P", "--no-log", "--repeat", "--baud",
                             "--check-rate", "--wait", "--lock", "--no-lock"})
        if (arg == name) return true;
    return false;
}

// An optional first word, report or summary, picks the mode, and summary defaults to JSON. Every
// other argument is an option: --json, --csv, -h and --help stand alone, and the others take a
// value after "=" or in the next argument. The filters given are also collected, as text, into
// selection.
bool ParseLogOptions(const Arguments& args, LogOptions& o, std::string& error) {
    size_t i = 0;
    o.language = LanguageFromLocale();
    // Only the first argument can be a sub-command; "report" or "summary" later on is refused as a
    // stray word.
    if (!args.empty() && (args[0] == "report" || args[0] == "summary")) {
        (args[0] == "report" ? o.report : o.summary) = true;
        if (o.summary) o.format = Format::Json;
        i = 1;
    }
    for (; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string text;
        // Splits at the first "=". Example: "--part=X=1" gives arg "--part" and text "X=1". Only
        // long options split this way, so "-o=f" is not split.
        if (arg.starts_with("--") && arg.find('=') != std::string::npos) {
            text = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
        } else if (arg != "--json" && arg != "--csv" && arg != "-h" && arg != "--help") {
            if (!arg.starts_with("-")) {
                error = "'" + arg + "' is not an option of log (the sub-commands are report and summary, first)";
                return false;
            }
            // Name what is wrong with an option log does not know before
            // asking for a value it would never take.
            if (!TakesValue(arg)) {
                error = KnownElsewhere(arg) ? "'" + arg + "' is not an option of log" : "unknown option '" + arg + "'";
                return false;
            }
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            text = args[++i];
        }
        // Parses text as an ISO time in milliseconds; on failure it leaves the error message and
        // returns false.
        auto time = [&](std::optional<int64_t>& into) {
            into = records::ParseIsoTime(text);
            if (!into) error = arg + ": '" + text + "' is not a time (2026-12-01 or 2026-12-01T08:00, UTC)";
            return into.has_value();
        };
        if (arg == "-h" || arg == "--help") {
            o.help = true;
            continue;
        }
        if (arg == "--json" || arg == "--csv") {
            // --json with summary is accepted and ignored, since summary writes JSON already.
            if (o.summary && arg == "--json") continue;
            if (o.summary) {
                error = "--csv does not go with summary, which writes JSON";
                return false;
            }
            if (o.report) {
                error = arg + " does not go with report, which writes HTML";
                return false;
            }
            o.format = arg == "--json" ? Format::Json : Format::Csv;
            continue;
        }
        if (arg == "--log") {
            o.target = text;
        } else if (arg == "--lang") {
            // en is language 0 and zh is language 1.
            if (text == "en" || text == "zh") o.language = text == "zh" ? 1 : 0;
            else {
                error = "--lang: '" + text + "' is not en or zh";
                return false;
            }
        } else if (arg == "--since") {
            if (!time(o.filter.sinceMs)) return false;
        } else if (arg == "--until") {
            if (!time(o.filter.untilMs)) return false;
        } else if (arg == "--part") {
            o.filter.part = text;
        } else if (arg == "--port") {
            o.filter.port = text;
        } else if (arg == "--station") {
            o.filter.station = text;
        } else if (arg == "--result") {
            uint64_t code = 0;
            // The checks run in order: pass, fail, a decimal code up to INT32_MAX, then a name
            // starting with "Result". "12" is therefore a code, and "Resultx" is a name.
            if (text == "pass") o.filter.passed = true;
            else if (text == "fail") o.filter.passed = false;
            else if (ParseCount(text, code) && code <= INT32_MAX) o.filter.resultCode = int32_t(code);
            else if (text.starts_with("Result")) o.filter.resultName = text;
            else {
                error = "--result: '" + text + "' is not pass, fail, a result code or a result name";
                return false;
            }
        } else if (arg == "--serial") {
            uint64_t n = 0;
            if (!ParseCount(text, n)) {
                error = "--serial: '" + text + "' is not a serial number";
                return false;
            }
            o.filter.serialNumber = n;
        } else if (arg == "--limit") {
            // A limit of 0 is refused rather than read as "no limit".
            if (!ParseCount(text, o.filter.limit) || o.filter.limit == 0) {
                error = "--limit: '" + text + "' is not a count of records (1 or more)";
                return false;
            }
        } else if (arg == "--output" || arg == "-o") {
            if (!o.report) {
                error = "--output belongs to report (kelpie log report --output FILE.html)";
                return false;
            }
            o.output = text;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
        // The report's heading lists only the options that select records, as "arg text" pairs.
        // Example: --part X --result fail gives "--part X --result fail". --json, --csv and --help
        // never reach this line.
        if (arg != "--log" && arg != "--output" && arg != "-o" && arg != "--lang") o.selection += (o.selection.empty() ? "" : " ") + arg + " " + text;
    }
    // --help skips the output check, so "log report --help" prints the usage.
    if (o.report && o.output.empty() && !o.help) {
        error = "report needs --output FILE.html";
        return false;
    }
    return true;
}

// The order is: --log, then the station's configured target, then the default log file.
std::string LogTarget(const std::string& given) {
    if (!given.empty()) return given;
    const kelpie::LogSettings settings = StationLogSettings();
    return settings.target.empty() ? records::DefaultLogFile() : settings.target;
}

// Builds one record as JSON. Values that may be missing (serial number, stoppedIn, recipe,
// identity) are written as a bare null. The checksum keeps its low 16 bits as four hex digits;
// example: -1 gives "FFFF".
std::string RecordJson(const records::Record& r) {
    json::Object o;
    o.String("id", r.id)
        .String("startedAt", records::IsoTime(r.startedMs))
        .Add("seconds", json::Number(double(r.durationMs) / 1000.0, 3))
        .String("station", r.station)
        .String("frontEnd", r.frontEnd)
        .String("command", r.command)
        .String("port", r.port)
        .String("link", r.linkKind)
        .String("part", r.part)
        .Int("checkRate", r.checkRate)
        .Int("baudRate", r.baudRate);
    std::vector<std::string> options;
    for (int32_t v : r.options) options.push_back(std::to_string(v));
    o.Add("options", json::Array(options)).Int("modeFlags", r.modeFlags);
    json::Object image;
    std::vector<std::string> files;
    for (const std::string& f : r.files) files.push_back(json::Quote(f));
    // Eight bytes are enough: the mask keeps the value to four hex digits plus the terminator.
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%04X", unsigned(r.imageChecksum) & 0xFFFF);
    image.String("sha256", r.imageSha256).Int("size", r.imageSize).String("checksum", checksum).Add("files", json::Array(files));
    o.Add("image", image.Text());
    o.Add("serialNumber", r.serialNumber ? std::to_string(*r.serialNumber) : "null")
        .Int("code", r.resultCode)
        .String("name", r.resultName)
        .Add("stoppedIn", r.stoppedIn.empty() ? "null" : json::Quote(r.stoppedIn))
        .Add("recipe", r.recipeSha256.empty() ? "null"
                                              : json::Object()
                                                    .String("name", r.recipeName)
                                                    .String("version", r.recipeVersion)
                                                    .String("sha256", r.recipeSha256)
                                                    .Text())
        .String("kelpieVersion", r.kelpieVersion)
        .String("libraryVersion", r.libraryVersion);
    // The identity object exists only when a device id was read; the boot version is added only
    // when known, and the customer id is null when unknown.
    if (r.deviceId) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%04X", *r.deviceId);
        json::Object identity;
        identity.String("deviceId", id);
        if (r.bootVersion) {
            std::snprintf(id, sizeof id, "0x%04X", *r.bootVersion);
            identity.String("bootVersion", id);
        }
        identity.Add("customerId", r.customerId ? std::to_string(*r.customerId) : "null");
        o.Add("identity", identity.Text());
    } else {
        o.Add("identity", "null");
    }
    return o.Text();
}

template <typename T>
std::string OrEmpty(const std::optional<T>& v) {
    return v ? std::to_string(*v) : "";
}

// "0xC010", as the JSON has device and boot ROM ids; empty for none.
std::string Hex16(const std::optional<uint32_t>& v) {
    if (!v) return "";
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", *v);
    return text;
}

// The header order must match the fields vector below, cell for cell. Each cell goes through
// CsvCell. The checksum cell is empty when the record has no image hash.
void PrintCsv(const std::vector<records::Record>& list) {
    Print(stdout, "id,started_at,duration_ms,station,front_end,command,port,link_kind,part,check_rate,baud_rate,options,"
                "mode_flags,image_sha256,image_size,image_checksum,files,serial_number,result_code,result_name,"
                "kelpie_version,library_version,device_id,boot_version,customer_id,stopped_in,recipe_name,recipe_version,"
                "recipe_sha256\n");
    for (const records::Record& r : list) {
        const std::vector<std::string> fields = {
            r.id, records::IsoTime(r.startedMs), std::to_string(r.durationMs), r.station, r.frontEnd, r.command, r.port,
            r.linkKind, r.part, std::to_string(r.checkRate), std::to_string(r.baudRate), records::JoinOptions(r.options),
            std::to_string(r.modeFlags), r.imageSha256, std::to_string(r.imageSize),
            r.imageSha256.empty() ? std::string() : Hex16(uint32_t(r.imageChecksum) & 0xFFFF),
            records::JoinFiles(r.files), OrEmpty(r.serialNumber), std::to_string(r.resultCode), r.resultName,
            r.kelpieVersion, r.libraryVersion, Hex16(r.deviceId), Hex16(r.bootVersion), OrEmpty(r.customerId), r.stoppedIn,
            r.recipeName, r.recipeVersion, r.recipeSha256};
        std::string line;
        for (size_t k = 0; k < fields.size(); ++k) line += (k ? "," : "") + records::CsvCell(fields[k]);
        Print(stdout, "%s\n", line.c_str());
    }
}

void PrintText(const std::vector<records::Record>& list) {
    for (const records::Record& r : list) {
        // Names come from anyone's command line: shown, never obeyed by the terminal.
        using records::VisibleText;
        // The ISO time is cut to its first 19 characters, down to whole seconds; the duration is
        // shown in seconds with two decimals.
        std::string line = records::IsoTime(r.startedMs).substr(0, 19) + "  " + VisibleText(r.station) + "  " +
                           VisibleText(r.port) + "  " + VisibleText(r.part) + "  " + VisibleText(r.command) + "  " +
                           VisibleText(r.resultName) + "  " + json::Number(double(r.durationMs) / 1000.0, 2) + " s";
        if (!r.stoppedIn.empty()) line += "  in " + VisibleText(r.stoppedIn);
        if (r.serialNumber) line += "  serial " + std::to_string(*r.serialNumber);
        // The first 12 hex digits of the image hash are shown, enough to tell images apart on
        // screen.
        if (!r.imageSha256.empty()) line += "  image " + r.imageSha256.substr(0, 12);
        if (!r.recipeSha256.empty())
            line += "  recipe " + VisibleText(r.recipeName) + " " + VisibleText(r.recipeVersion);
        Print(stdout, "%s\n", line.c_str());
    }
    // The count line ends the list even when it is empty: "0 records", "1 record".
    Print(stdout, "%zu record%s\n", list.size(), list.size() == 1 ? "" : "s");
}

// Yield is passed over total, and 0 when a group has no passes instead of a division by zero.
// Example: 3 passed and 1 failed give 0.75. perHour is null when the rate is not known.
std::string GroupsJson(const std::vector<records::GroupFigures>& groups) {
    std::vector<std::string> items;
    for (const records::GroupFigures& g : groups) {
        json::Object item;
        item.String("name", g.name);
        if (!g.station.empty()) item.String("station", g.station);
        items.push_back(item.Int("passes", int64_t(g.Total()))
                            .Int("passed", int64_t(g.passed))
                            .Int("failed", int64_t(g.failed))
                            .Add("yield", json::Number(g.Total() ? double(g.passed) / double(g.Total()) : 0, 4))
                            .Add("perHour", g.RateKnown() ? json::Number(g.perHour, 2) : "null")
                            .Add("spanSeconds", json::Number(double(g.spanMs) / 1000.0, 3))
                            .Text());
    }
    return json::Array(items);
}

// The report's figures, for a script.
std::string SummaryJson(const std::string& log, const records::YieldFigures& f) {
    // The boards figures, from serial numbers, are written only when boardsKnown is set; otherwise
    // the object carries just bySerialNumber false.
    std::vector<std::string> failures, cycle, time;
    for (const records::FailureCause& c : f.failures)
        failures.push_back(json::Object()
                               .Int("code", c.code)
                               .String("name", c.name)
                               .String("text", c.text)
                               .Int("count", int64_t(c.count))
                               .Add("share", json::Number(c.share, 4))
                               .Add("cumulative", json::Number(c.cumulative, 4))
                               .Text());
    for (const records::CycleTimes& t : f.cycleTimes)
        cycle.push_back(json::Object()
                            .String("part", t.part)
                            .Int("passes", int64_t(t.passes))
                            .Add("medianSeconds", json::Number(t.medianS, 3))
                            .Add("p95Seconds", json::Number(t.p95S, 3))
                            .Add("maxSeconds", json::Number(t.maxS, 3))
                            .Text());
    for (const records::TimeBucket& b : f.overTime)
        time.push_back(json::Object()
                           .String("from", records::IsoTime(b.startMs))
                           .Int("passed", int64_t(b.passed))
                           .Int("failed", int64_t(b.failed))
                           .Text());
    json::Object boards;
    boards.Bool("bySerialNumber", f.boardsKnown);
    if (f.boardsKnown)
        boards.Int("boards", int64_t(f.boards))
            .Int("passedFirstTime", int64_t(f.boardsPassedFirstTime))
            .Int("passedInTheEnd", int64_t(f.boardsPassedInTheEnd))
            .Int("retries", int64_t(f.retries))
            .Int("passesWithoutSerialNumber", int64_t(f.passesWithoutSerial));
    return json::Object()
        .String("log", log)
        .Int("updatePasses", int64_t(f.Total()))
        .Int("passed", int64_t(f.passed))
        .Int("failed", int64_t(f.failed))
        .Add("yield", json::Number(f.Total() ? double(f.passed) / double(f.Total()) : 0, 4))
        .Int("otherPasses", int64_t(f.otherPasses))
        .Int("stopped", int64_t(f.stopped))
        .Int("interrupted", int64_t(f.interrupted))
        .Int("running", int64_t(f.running))
        .Add("boards", boards.Text())
        .Add("failures", json::Array(failures))
        .Add("byStation", GroupsJson(f.byStation))
        .Add("byPort", GroupsJson(f.byPort))
        .Add("byPart", GroupsJson(f.byPart))
        .Add("byImage", GroupsJson(f.byImage))
        .Add("byRecipe", GroupsJson(f.byRecipe))
        .Add("cycleTimes", json::Array(cycle))
        .String("per", f.bucket)
        .Add("overTime", json::Array(time))
        .Text();
}

}  // namespace

// Parses the options and finds the log. It hands over records waiting in the spool, then reads the
// matching records and writes them as text, JSON, CSV, an HTML report or a summary. A log that
// cannot be opened or read exits with kExitLog.
int LogCommand(const Arguments& args) {
    LogOptions o;
    std::string error;
    if (!ParseLogOptions(args, o, error)) return UsageError(error, LogUsage());
    if (o.help) {
        Write(stdout, LogUsage());
        return kExitPass;
    }
    // The same resolved target is used for delivery, for the existence check and for opening the
    // store.
    const std::string target = LogTarget(o.target);
    // What a run could not write here goes in before it is listed or counted.
    if (const records::WaitingRecords waiting = records::DeliverWaiting(target); waiting.count)
        Print(stderr, "kelpie: %zu record(s) wait in %s and are not in the log yet\n", waiting.count,
                     waiting.spool.c_str());
    // Passing an error_code keeps exists from throwing on an unreadable path; such a path counts
    // as missing.
    std::error_code missing;
    // A server URL has no file to check. For a missing file, summary prints zero figures and the
    // list formats print an empty result, while report goes on to open the store.
    if (!records::IsServerUrl(target) && !std::filesystem::exists(platform::PathFromUtf8(target), missing)) {
        Print(stderr, "kelpie: %s: no records there yet\n", target.c_str());
        if (o.summary) {
            Print(stdout, "%s\n", SummaryJson(target, records::ComputeYieldFigures({}, nullptr)).c_str());
            return kExitPass;
        }
        if (!o.report) {
            if (o.format == Format::Json) Print(stdout, "%s\n", json::Object().String("log", target).Add("records", "[]").Int("count", 0).Text().c_str());
            else if (o.format == Format::Csv) PrintCsv({});
            return kExitPass;
        }
    }
    records::Outcome opened;
    std::unique_ptr<records::Store> store = records::OpenStore(target, &opened);
    std::vector<records::Record> list;
    // The store is queried only if it opened; otherwise the opening outcome carries the error.
    records::Outcome read = opened.ok() ? store->Query(o.filter, list) : opened;
    if (!read.ok()) {
        Print(stderr, "kelpie: %s\n", read.message.c_str());
        if (o.format == Format::Json)
            Print(stdout, "%s\n", json::Object().String("error", read.message).Int("exitStatus", kExitLog).Text().c_str());
        return kExitLog;
    }
    // A pass begun on some station and still being programmed is no interrupted one.
    records::NameRunning(list, records::NowMs());
    // Turns a result code into the text the update window shows, in the chosen language; a code
    // with no text keeps its record name.
    const records::ResultTextOf resultText = [language = o.language](int32_t code, const std::string& name) {
        // As the window says it after an update; a result without a text of its own keeps its name.
        const std::string text =
            platform::Utf16ToUtf8(kelpie::ResultText(code, kelpie::JobColumn::Update, language));
        return text.empty() ? name : text;
    };
    if (o.summary) {
        Print(stdout, "%s\n", SummaryJson(store->Name(), records::ComputeYieldFigures(list, resultText)).c_str());
        return kExitPass;
    }
    if (o.report) {
        const std::string html =
            records::YieldReportHtml(list, {store->Name(), o.selection, records::NowMs(), resultText});
        // A failure to open, write or close shows up in the stream state checked after close().
        std::ofstream out(platform::PathFromUtf8(o.output), std::ios::binary | std::ios::trunc);
        out << html;
        out.close();
        if (!out) {
            Print(stderr, "kelpie: %s: cannot be written\n", o.output.c_str());
            return kExitOutput;
        }
        // The count goes to standard error, since the report itself is in the file.
        Print(stderr, "kelpie: %zu records into %s\n", list.size(), o.output.c_str());
        return kExitPass;
    }
    if (o.format == Format::Json) {
        std::vector<std::string> items;
        items.reserve(list.size());
        // Each record is built once into items, and the array is assembled with the log name and
        // the count.
        for (const records::Record& r : list) items.push_back(RecordJson(r));
        Print(stdout, "%s\n", json::Object()
                                .String("log", store->Name())
                                .Add("records", json::Array(items))
                                .Int("count", int64_t(list.size()))
                                .Text()
                                .c_str());
    } else if (o.format == Format::Csv) {
        PrintCsv(list);
    } else {
        PrintText(list);
    }
    return kExitPass;
}

}  // namespace cli
