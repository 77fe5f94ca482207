/*
 * Plans where a run's production records go, and makes for each port a PassLog that keeps them.
 * PlanRecords gathers the facts every pass shares from the options and the station's log settings.
 * RecordingLog wraps that plan and one SharedRecorder in a maker; each call of the maker gives a
 * port its own RecordingPassLog, and logs alive at the same time write through one
 * records::Recorder. Within a pass the calls come in order: BeforePass reserves and lays in a
 * serial number, Begun keeps an interrupted placeholder for update and erase, and AfterPass keeps
 * the final record under the same id.
 */
#include "tools/cli/job/pass_records.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "host/record_fields/record_fields.h"
#include "host/texts/added_text.h"
#include "host/texts/records_text.h"
#include "host/texts/result_names.h"
#include "lib/version.h"
#include "records/image_digest.h"
#include "records/iso_time.h"
#include "records/log_files.h"
#include "records/recorder.h"
#include "records/sqlite_store.h"
#include "tools/cli/options/log_settings.h"
#include "tools/cli/output/console_text.h"
#include "tools/cli/output/output_language.h"
#include "tools/cli/system/interrupts.h"

namespace cli {
namespace {

// The recorder of a run, shared by its ports: one writer per process, so the
// ports never hold the log or the spool against each other. It ends with the
// last port that used it, so what it could not keep is counted before the
// run's status is made.
class SharedRecorder {
public:
    // The plan is copied, but its lost counter is a shared_ptr, so counts made here still reach
    // the run's own plan.
    explicit SharedRecorder(const RecordPlan& plan) : plan_(plan) {}

    // Returns the recorder some port still holds, or makes a new one over the plan's target when
    // none is alive. The mutex keeps two ports starting together from making two writers. Troubles
    // are printed to stderr in the output language, and the lambda holds its own copy of the lost
    // counter's pointer, so Lost counts land even after the plan is gone.
    std::shared_ptr<records::Recorder> Get() {
        std::lock_guard lock(mutex_);
        if (auto alive = recorder_.lock()) return alive;
        auto made = std::make_shared<records::Recorder>(
            plan_.target, records::Recorder::Tell([lost = plan_.lost](const records::Trouble& trouble) {
                const std::string text = kelpie::RecordsTroubleText(trouble, OutputLanguage());
                Print(stderr, "kelpie: %s\n", text.c_str());
                if (trouble.kind == records::Trouble::Kind::Lost) *lost += trouble.count;
            }));
        recorder_ = made;
        return made;
    }

private:
    RecordPlan plan_;
    std::mutex mutex_;
    // Weak, so this holder never keeps the recorder alive: it ends when the last port's log lets
    // go, and a later Get makes a fresh one.
    std::weak_ptr<records::Recorder> recorder_;
};

// One per port, made on the port's thread; all of them append through the shared recorder.
class RecordingPassLog final : public PassLog {
public:
    RecordingPassLog(const RecordPlan& plan, std::shared_ptr<records::Recorder> recorder)
        : plan_(plan), recorderHeld_(std::move(recorder)), libraryVersion_(kelpie::LibraryVersionText()) {}

    // True only when a serial number is planned; RunPort then gives each pass a fresh copy of the
    // image.
    bool ChangesImage() const override { return plan_.serial.has_value(); }

    bool BeforePass(std::vector<uint8_t>& image, PassResult& result, std::string& error) override {
        if (!plan_.serial) return true;
        const SerialOption& serial = *plan_.serial;
        records::SerialSeries series{serial.start, serial.step, serial.format.Largest()};
        uint64_t number = 0;
        // The number comes from the series at this station; if none can be reserved, the pass does
        // not run and gets both a plain error and a translated not-run text.
        if (const records::Outcome reserved = recorder_.ReserveSerial(series, plan_.station, number); !reserved.ok()) {
            error = "no serial number: " + reserved.message;
            result.notRunText = kelpie::AddedTextFill(kelpie::added::NoSerialNumber, OutputLanguage(), {reserved.message});
            return false;
        }
        const std::vector<uint8_t> bytes = records::EncodeSerial(serial.format, number);
        // Past the end of the image the flash is blank; the number still goes in.
        if (image.size() < serial.address + bytes.size()) image.resize(serial.address + bytes.size(), 0xFF);
        std::copy(bytes.begin(), bytes.end(), image.begin() + serial.address);
        result.serialNumber = number;
        return true;
    }

    // The placeholder has duration 0 and the interrupted result; its id is remembered so AfterPass
    // writes the finished record under it.
    void Begun(const PassFacts& facts, const PassResult& result) override {
        // Only an update and an erase change the chip.
        if (plan_.command != "update" && plan_.command != "erase") return;
        records::Record r = RecordOf(facts, result);
        r.durationMs = 0;
        r.resultCode = records::kInterruptedResult;
        r.resultName = records::kInterruptedName;
        begunId_ = r.id;
        recorder_.Append(r);
    }

    void AfterPass(const PassFacts& facts, PassResult& result) override {
        records::Record r = RecordOf(facts, result);
        // Cleared after RecordOf has taken the id, so the next pass starts with a new one; a pass
        // with no placeholder gets a new id too.
        begunId_.clear();
        // An id only for a record that is somewhere a reader can find it.
        if (recorder_.Append(r)) result.recordId = r.id;
        // Set whether or not the record was kept.
        result.startedAt = records::IsoTime(r.startedMs);
    }

private:
    // The pass's record; a begun pass completes under the id it began with.
    records::Record RecordOf(const PassFacts& facts, const PassResult& result) {
        records::Record r;
        r.id = begunId_.empty() ? records::NewRecordId() : begunId_;
        r.startedMs = facts.startedMs;
        r.durationMs = result.elapsedMs;
        r.station = plan_.station;
        r.frontEnd = "kelpie";
        r.command = plan_.command;
        r.port = facts.port;
        r.linkKind = kelpie::LinkKindName(facts.linkKind);
        r.part = plan_.part;
        r.checkRate = plan_.checkRate;
        r.baudRate = plan_.baudRate;
        r.options = plan_.options;
        r.modeFlags = plan_.modeFlags;
        r.imageSha256 = plan_.imageSha256;
        r.imageSize = plan_.imageSize;
        r.imageChecksum = plan_.imageChecksum;
        r.files = plan_.files;
        r.serialNumber = result.serialNumber;
        r.resultCode = result.code;
        r.blocksSent = result.blocksSent;
        r.blocksSkipped = result.blocksSkipped;
        r.resultName = kelpie::ResultName(result.code);
        r.stoppedIn = result.stoppedIn;
        r.recipeName = plan_.recipeName;
        r.recipeVersion = plan_.recipeVersion;
        r.recipeSha256 = plan_.recipeSha256;
        r.kelpieVersion = KELPIE_PRODUCT_VERSION_TEXT;
        r.libraryVersion = libraryVersion_;
        // Identity fields are filled only when a board answered; otherwise they stay at their
        // defaults.
        if (facts.identity) kelpie::FillIdentity(r, *facts.identity);
        return r;
    }

    RecordPlan plan_;
    std::shared_ptr<records::Recorder> recorderHeld_;
    // Declared after recorderHeld_, so the shared_ptr is already set when this reference binds to
    // its object.
    records::Recorder& recorder_ = *recorderHeld_;
    std::string libraryVersion_;
    std::string begunId_;  // of the pass running now, when it was kept as begun
};

}  // namespace

// Precedence: --no-log wins; an explicit --log target is used even when the settings turn records
// off; without one, disabled settings mean no records, and an empty settings target means the
// default log file. The station comes from the option, then the settings, then the host name. The
// image digest, size, checksum and recipe fields are left at their defaults here.
std::optional<RecordPlan> PlanRecords(const JobOptions& options, const std::string& command, std::string& whyNone) {
    // Ctrl-C and SIGTERM end any wait on a busy log at once.
    records::SetWaitCancel(&Interrupted);
    if (options.noLog) {
        whyNone = "--no-log turns it off";
        return std::nullopt;
    }
    const kelpie::LogSettings settings = StationLogSettings();
    RecordPlan plan;
    plan.target = options.logTarget;
    if (plan.target.empty()) {
        if (!settings.enabled) {
            whyNone = "Setting.ini turns records off ([Log] Enabled=0), so give --log FILE|URL";
            return std::nullopt;
        }
        plan.target = settings.target.empty() ? records::DefaultLogFile() : settings.target;
    }
    plan.station = !options.station.empty() ? options.station
                   : !settings.station.empty() ? settings.station
                                               : records::HostName();
    plan.command = command;
    plan.part = options.part ? options.part->name : "";
    plan.checkRate = options.checkRate;
    plan.baudRate = options.baudRate;
    // Exactly eight option values are copied.
    plan.options.assign(options.options, options.options + 8);
    plan.modeFlags = options.modeFlags;
    for (const ImageArg& image : options.images) plan.files.push_back(image.text);
    plan.serial = options.serial;
    return plan;
}

std::string ImageSha256(std::span<const uint8_t> image) { return records::Sha256Hex(image); }

// One SharedRecorder per plan; the maker captures the plan by value and the holder by shared_ptr,
// so it may be called from any port's thread after this returns.
PassLogMaker RecordingLog(const RecordPlan& plan) {
    auto shared = std::make_shared<SharedRecorder>(plan);
    return [plan, shared] { return std::make_unique<RecordingPassLog>(plan, shared->Get()); };
}

}  // namespace cli
