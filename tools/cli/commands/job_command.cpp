// kelpie dump and kelpie update: prepare the job, run it on every port, report.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <strings.h>
#include <unistd.h>

#include "host/image/code_buffer.h"
#include "host/ports/port_list.h"
#include "host/image/flash_base.h"
#include "host/texts/added_text.h"
#include "host/texts/result_text.h"
#include "host/texts/ui_text.h"
#include "kelpie_api.h"
#include "platform/utf.h"
#include "tools/cli/commands/commands.h"
#include "tools/cli/commands/help_texts.h"
#include "tools/cli/job/console_job.h"
#include "tools/cli/job/event_sink.h"
#include "tools/cli/job/pass_records.h"
#include "tools/cli/job/port_run.h"
#include "tools/cli/job/port_threads.h"
#include "tools/cli/options/image_load.h"
#include "tools/cli/options/job_options.h"
#include "tools/cli/output/console_text.h"
#include "tools/cli/output/event_stream.h"
#include "tools/cli/output/exit_status.h"
#include "tools/cli/output/job_report.h"
#include "tools/cli/output/output_language.h"
#include "tools/cli/output/step_lines.h"
#include "tools/cli/recipe/recipe_job.h"
#include "tools/cli/system/interrupts.h"
#include "tools/cli/system/open_files.h"
#include "tools/cli/system/port_identity.h"

namespace cli {
namespace {

// An adapter is the device it reaches: -P /dev/X -P VB40 with the VB40 on
// /dev/X would be two jobs on one wire. Empty when no adapter is one of the
// other ports.
std::string AdapterOnAGivenPort(const std::vector<std::string>& ports) {
    // Only a port named VB40 or VB60, in any case, is taken as an adapter. The path it reaches is
    // compared with every other port through PortIdentity, so two spellings of one device still
    // match. Example: -P /dev/X -P vb40, with vb40 reaching /dev/X, gives "--port /dev/X and
    // --port vb40 are one device", with the earlier port named first.
    for (size_t a = 0; a < ports.size(); ++a) {
        if (strcasecmp(ports[a].c_str(), "VB40") != 0 && strcasecmp(ports[a].c_str(), "VB60") != 0) continue;
        const std::string reached = kelpie::AdapterDevicePath(ports[a]);
        // An adapter whose device path comes back empty is not compared with anything.
        if (reached.empty()) continue;
        for (size_t b = 0; b < ports.size(); ++b)
            if (b != a && PortIdentity(ports[b]) == PortIdentity(reached))
                return "--port " + ports[std::min(a, b)] + " and --port " + ports[std::max(a, b)] + " are one device";
    }
    return {};
}

// Finds --recipe or --recipe=NAME anywhere before "--", because everything after "--" is an
// argument and not an option.
bool NamesRecipe(const Arguments& args) {
    for (const std::string& arg : args) {
        if (arg == "--") return false;
        if (arg == "--recipe" || arg.starts_with("--recipe=")) return true;
    }
    return false;
}

// A recipe the station does not run: said before any board is touched.
int RecipeRefused(const std::string& reason) { return ErrorExit(reason, kExitRecipe); }

// "signed" goes in as a bare JSON true or false, not a quoted string; the signer appears only when
// one is known.
std::string RecipeJson(const RecipeRun& r) {
    json::Object o;
    o.String("name", r.name).String("version", r.version).String("sha256", r.sha256);
    o.Add("signed", r.signedByTrusted ? "true" : "false");
    if (!r.signer.empty()) o.String("signer", r.signer);
    return o.Text();
}

// The ranges verify checks: the whole code buffer, 1 KiB at a time, blank
// stretches too, so that a failure names a place small enough to look at.
constexpr uint32_t kVerifyRange = 1024;

// Cuts [0, length) into kVerifyRange pieces, with the last one shorter. Example: length 2500 gives
// {0,1024}, {1024,1024} and {2048,452}. A length of 0 gives no ranges.
std::vector<KelpieFlashRange> VerifyRanges(uint32_t length) {
    std::vector<KelpieFlashRange> ranges;
    for (uint32_t at = 0; at < length; at += kVerifyRange) ranges.push_back({at, std::min(kVerifyRange, length - at)});
    return ranges;
}

// Update, and any command not listed here, gets update's usage text; CommandName falls back to
// "update" in the same way.
const char* UsageOf(Command command) {
    switch (command) {
        case Command::Info: return InfoUsage();
        case Command::Dump: return DumpUsage();
        case Command::Verify: return VerifyUsage();
        case Command::Read: return ReadUsage();
        case Command::Erase: return EraseUsage();
        default: return UpdateUsage();
    }
}

const char* CommandName(Command command) {
    switch (command) {
        case Command::Info: return "info";
        case Command::Dump: return "dump";
        case Command::Verify: return "verify";
        case Command::Read: return "read";
        case Command::Erase: return "erase";
        default: return "update";
    }
}

// Serves dump, update, info, verify, read and erase. The order is: options from a recipe or from
// the command line, then --help, then conflicts between ports and outputs, then the view and
// report, then the image for update and verify, then the job and its records. Only after that does
// it run, on one port or on a thread per port. Every refusal before the run returns without
// opening a port.
int RunJob(Command command, const Arguments& args) {
    const bool info = command == Command::Info;
    const bool dump = command == Command::Dump;
    const bool verify = command == Command::Verify;
    const bool read = command == Command::Read;
    const bool erase = command == Command::Erase;
    const bool takesImage = command == Command::Update || verify;
    const char* usage = UsageOf(command);
    const Catalogue catalogue;
    JobOptions options;
    std::string error;
    std::optional<RecipeRun> recipe;
    // With --recipe, the recipe supplies the options in place of ParseJobOptions. A bad command
    // line gets the usage error; a recipe the station will not run exits with kExitRecipe.
    if (command == Command::Update && NamesRecipe(args)) {
        recipe.emplace();
        switch (OptionsFromRecipe(args, catalogue, options, *recipe, error)) {
            case RecipeRefusal::None: break;
            case RecipeRefusal::Usage: return UsageError(error, usage);
            case RecipeRefusal::Recipe: return RecipeRefused(error);
        }
    } else if (!ParseJobOptions(command, args, catalogue, options, error)) {
        return UsageError(error, usage);
    }
    if (options.help) {
        Write(stdout, usage);
        return kExitPass;
    }
    if (const std::string why = AdapterOnAGivenPort(options.ports); !why.empty()) return UsageError(why, usage);
    if (read && options.output == "-" && (options.json || options.events))
        return UsageError("--output - and --json or --events all want standard output", usage);
    // dump reads the information block, and a part on update path 2 has none because it is
    // programmed through its RAM loader, so dump is refused for it; job.loaderPath below uses the
    // same test.
    if (dump && options.part->updatePath == 2)
        return UsageError(options.part->name + " has no information block to read (it is programmed through "
                                               "its RAM loader)",
                          usage);

    // With --json, standard output carries the document alone; with
    // --events, the events alone.
    // With read -o -, standard output carries the flash alone.
    FILE* human = options.json || options.events || (read && options.output == "-") ? stderr : stdout;
    // Colour and redrawing depend on whether the chosen stream is a terminal, and the stream can
    // differ from standard output.
    const bool terminal = isatty(fileno(human)) == 1;
    const std::vector<std::string> labels =
        options.ports.size() > 1 ? options.ports : std::vector<std::string>{options.ports.front()};
    SetOutputLanguage(options.language);
    ConsoleView view(human, terminal, options.language, labels);
    view.SetVerbosity(options.verbosity);
    // Steps are named for the reader only at raised verbosity.
    if (options.verbosity > 0) TellSteps(options.language);
    JobReport report;
    // A recipe's identity goes into the report; if nobody trusted signed it, every result line
    // carries a note saying so.
    if (recipe) {
        report.recipeJson = RecipeJson(*recipe);
        // Every result line of a recipe nobody signed says so.
        if (!recipe->signedByTrusted)
            view.SetResultNote(kelpie::AddedTextUtf8(kelpie::added::RecipeNotSigned, options.language));
    }
    report.command = CommandName(command);
    report.part = options.part->name;
    report.ports = options.ports;
    report.repeat = options.repeat;
    std::optional<EventStream> events;
    if (options.events) {
        // With --events, the event stream owns standard output, which is why human text was moved
        // to standard error above.
        events.emplace(stdout);
        NameSteps();
    }
    // Refused before anything started: the reason, as the only event.
    auto refused = [&](const std::string& reason) {
        // Used only for image refusals, once the report exists: it prints the reason as a single
        // error event when events are on, and finishes the report with kExitImage so --json still
        // gets its document.
        if (events) Print(stdout, "%s\n", EventStream::ErrorLine(reason, kExitImage).c_str());
        return FinishReport(report, options, kExitImage, view);
    };


    kelpie::CodeBuffer buffer;
    if (takesImage) {
        if (!LoadImages(options.images, options.part->flashSize, kelpie::FlashBaseOf(options.part->updatePath),
                        options.allowOverlap, buffer, view, report.loads, error)) {
            view.Note(-1, error);
            // The image JSON is filled in on failure too, so the report shows which files loaded
            // before the error.
            report.imageJson = ImageJson(report.loads, buffer);
            return refused(error);
        }
        report.imageJson = ImageJson(report.loads, buffer);
        // Nothing to program: the job would only erase the chip.
        if (buffer.Length() == 0) {
            view.Note(-1, kelpie::AddedTextUtf8(kelpie::added::ImageEmpty, options.language));
            return refused(kelpie::AddedTextUtf8(kelpie::added::ImageEmpty, options.language));
        }
        view.SetImageBytes(buffer.Length());
        // A serial number laid over the image's own bytes would change the
        // program without a word: only blank bytes take it unless told.
        if (const std::string why = SerialOverwriteProblem(options, buffer); !why.empty())
            return UsageError(why, usage);
    }

    PortJob job;
    // A --verify option turns update into UpdateVerified; the verify command itself is a separate
    // job kind that uses the ranges below.
    job.kind = info     ? LibraryJob::Identify
               : dump   ? LibraryJob::Dump
               : verify ? LibraryJob::Verify
               : read   ? LibraryJob::Read
               : erase  ? LibraryJob::Erase
               : options.verify ? LibraryJob::UpdateVerified
                                : LibraryJob::Update;
    if (verify) job.flash.ranges = VerifyRanges(buffer.Length());
    // The range end is exclusive. Example: a range from 0x1000 to 0x2000 gives start 0x1000 and
    // count 0x1000. Without a range, read takes the whole flash size and erase a count of 0.
    if (read || erase) {
        // Without a range: all of the flash to read, all of it to erase (a count of 0).
        job.flash.start = options.range ? options.range->start : 0;
        job.flash.count = options.range ? options.range->end - options.range->start
                                        : (read ? options.part->flashSize : 0);
    }
    job.partIndex = options.part->index;
    // Also tells the sinks to report device discovery, through findingDevices and the sink
    // constructor below.
    job.loaderPath = options.part->updatePath == 2;
    job.checkRate = options.checkRate;
    job.baudRate = options.baudRate;
    for (int k = 0; k < 8; ++k) job.options[k] = options.options[k];
    job.modeFlags = options.modeFlags;
    // Blank blocks are skipped unless --all-blocks asks for every block.
    job.skipBlank = !options.allBlocks;
    job.image.assign(buffer.Bytes().begin(), buffer.Bytes().end());
    job.repeat = options.repeat;
    job.stopOnFail = options.stopOnFail;
    // --wait is given in seconds and the job counts milliseconds.
    job.waitMs = options.waitSeconds * 1000;
    std::string noRecords;
    std::shared_ptr<std::atomic<uint64_t>> recordsLost;
    // PlanRecords gives a plan when records can be kept, and otherwise the reason in noRecords.
    // Jobs with no image record an empty hash and a checksum of 0; the shared lost counter is read
    // after the run.
    if (std::optional<RecordPlan> plan = PlanRecords(options, report.command, noRecords)) {
        recordsLost = plan->lost;
        plan->imageSha256 = job.image.empty() ? "" : ImageSha256(job.image);
        plan->imageSize = int64_t(job.image.size());
        plan->imageChecksum = job.image.empty() ? 0 : int32_t(buffer.CheckSum());
        if (recipe) {
            plan->recipeName = recipe->name;
            plan->recipeVersion = recipe->version;
            plan->recipeSha256 = recipe->sha256;
        }
        job.makeLog = RecordingLog(*plan);
    } else if (options.serial || !options.logTarget.empty()) {
        return UsageError(std::string(options.serial ? "--serial-number needs the log, which reserves the numbers: "
                                                     : "--log: ") +
                              noRecords,
                          usage);
    }

    // Info, verify, read and erase take their operation name from the added texts (addedOperation
    // >= 0). Dump and update take it from the UI texts, with RepeatUpdate chosen when --repeat is
    // not 1.
    const int32_t operationEntry =
        dump ? kelpie::text::DumpInfo : (options.repeat == 1 ? kelpie::text::UpdateTarget : kelpie::text::RepeatUpdate);
    const int32_t addedOperation = info     ? kelpie::added::Identify
                                   : verify ? kelpie::added::OperationVerify
                                   : read   ? kelpie::added::OperationRead
                                   : erase  ? kelpie::added::OperationErase
                                            : -1;
    const std::string operation = addedOperation >= 0
                                      ? kelpie::AddedTextUtf8(addedOperation, options.language)
                                      : platform::Utf16ToUtf8(kelpie::UiTextOf(operationEntry, options.language));
    const kelpie::JobColumn column = dump || info ? kelpie::JobColumn::Dump : kelpie::JobColumn::Update;
    // A prompt, for example a lock question, is offered only when standard input is a terminal.
    const bool canAsk = isatty(STDIN_FILENO) == 1;
    // The Ctrl-C handler must be in place before any port is opened, or an interrupt could leave a
    // board mid-job.
    if (!InstallInterruptHandler()) {
        Print(stderr, "kelpie: cannot watch for Ctrl-C\n");
        return kExitInternal;
    }
    if (events) {
        if (recipe && !recipe->signedByTrusted) events->SetResultWarning("recipe not signed");
        events->Start(report.command, report.part, report.ports, report.imageJson, report.recipeJson);
    }
    if (options.ports.size() == 1) {
        // One port runs on this thread; with events on, EventSink passes each event to the console
        // sink and also to the stream.
        ConsoleSink sink(view, 0, operation, job.loaderPath, column);
        ConsoleControl control(view, options.lock, canAsk);
        if (events) {
            EventSink told(sink, *events, options.ports.front(), column, options.language);
            report.results.push_back(RunPort(job, options.ports.front(), told, control));
        } else {
            report.results.push_back(RunPort(job, options.ports.front(), sink, control));
        }
    } else {
        // Several ports run on threads. PortsRun holds pointers to job and events, both of which
        // live in this frame until RunPortsOnThreads returns. The open-file limit is raised first,
        // for the port count.
        PortsRun run;
        run.job = &job;
        run.ports = options.ports;
        run.operation = operation;
        run.findingDevices = job.loaderPath;
        run.column = column;
        run.lock = options.lock;
        run.canAsk = canAsk;
        run.events = events ? &*events : nullptr;
        run.language = options.language;
        AllowManyOpenFiles(options.ports.size());
        if (!RunPortsOnThreads(run, view, report.results, error)) {
            Print(stderr, "kelpie: %s\n", error.c_str());
            return kExitInternal;
        }
    }
    int status = ExitStatusOf(report);
    // A board was programmed and nothing says so: a passing run must not look
    // complete (the reason is on standard error already).
    if (status == kExitPass && recordsLost && *recordsLost > 0) status = kExitLog;
    return FinishReport(report, options, status, view, events ? &*events : nullptr);
}

}  // namespace

int DumpCommand(const Arguments& args) { return RunJob(Command::Dump, args); }

int UpdateCommand(const Arguments& args) { return RunJob(Command::Update, args); }

int InfoCommand(const Arguments& args) { return RunJob(Command::Info, args); }

int VerifyCommand(const Arguments& args) { return RunJob(Command::Verify, args); }

int ReadCommand(const Arguments& args) { return RunJob(Command::Read, args); }

int EraseCommand(const Arguments& args) { return RunJob(Command::Erase, args); }

}  // namespace cli
