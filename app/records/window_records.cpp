/*
 * Turns a pass's facts into log records and appends them through one Recorder. Begin appends a
 * record with the interrupted result and zero duration and returns its id. Keep later appends the
 * finished record under that id when the facts carry it. Both build the record outside the lock
 * and hold the mutex only for the append, so appends from different threads never overlap.
 */
#include "app/records/window_records.h"

#include "host/record_fields/record_fields.h"
#include "host/texts/result_names.h"
#include "lib/version.h"
#include "platform/utf.h"
#include "records/image_digest.h"
#include "records/log_files.h"
#include "records/recorder.h"

namespace kelpie {
namespace {

// The 16-bit byte sum the window shows as CheckSum.
int32_t ByteSum(std::span<const uint8_t> bytes) {
    // Wraps to 16 bits: 300 bytes of 0xFF sum to 76500, which is kept as 76500 & 0xFFFF = 10964.
    uint32_t sum = 0;
    for (uint8_t b : bytes) sum += b;
    return int32_t(sum & 0xFFFF);
}

}  // namespace

std::unique_ptr<WindowRecords> WindowRecords::FromSettings(const LogSettings& settings, Say say) {
    // With logging off there is no object at all; callers get null.
    if (!settings.enabled) return nullptr;
    // An empty target falls back to the default log file, and an empty station to the host name.
    const std::string target = settings.target.empty() ? records::DefaultLogFile() : settings.target;
    return std::unique_ptr<WindowRecords>(
        new WindowRecords(target, settings.station.empty() ? records::HostName() : settings.station, std::move(say)));
}

WindowRecords::WindowRecords(const std::string& target, std::string station, Say say)
    : station_(std::move(station)),
      libraryVersion_(LibraryVersionText()),
      recorder_(std::make_unique<records::Recorder>(target, std::move(say))) {}

WindowRecords::~WindowRecords() = default;

std::string WindowRecords::StoreName() const { return recorder_->Name(); }

void WindowRecords::Keep(const JobPassFacts& facts) {
    const records::Record r = RecordOf(facts);
    std::lock_guard lock(mutex_);
    recorder_->Append(r);
}

std::string WindowRecords::Begin(const JobPassFacts& facts) {
    records::Record r = RecordOf(facts);
    r.durationMs = 0;
    r.resultCode = records::kInterruptedResult;
    r.resultName = records::kInterruptedName;
    std::lock_guard lock(mutex_);
    recorder_->Append(r);
    return r.id;
}

records::Record WindowRecords::RecordOf(const JobPassFacts& facts) const {
    records::Record r;
    // Keeps the id that Begin handed out when the facts carry one, so both records of a pass share
    // it.
    r.id = facts.recordId.empty() ? records::NewRecordId() : facts.recordId;
    r.startedMs = facts.startedMs;
    r.durationMs = facts.elapsedMs;
    r.station = station_;
    r.frontEnd = "Kelpie_AP";
    r.command = facts.command;
    r.port = platform::Utf16ToUtf8(facts.portText);
    r.linkKind = LinkKindName(facts.linkKind);
    // No part, or a part with no name, gives an empty part field.
    r.part = facts.part && facts.part->name ? platform::Utf16ToUtf8(facts.part->name) : "";
    r.checkRate = facts.checkRate;
    r.baudRate = facts.baudRate;
    r.options.assign(facts.options, facts.options + 8);
    r.modeFlags = facts.modeFlags;
    // An empty image leaves the digest, size and checksum fields at their defaults.
    if (!facts.image.empty()) {
        r.imageSha256 = records::Sha256Hex(facts.image);
        r.imageSize = int64_t(facts.image.size());
        r.imageChecksum = ByteSum(facts.image);
    }
    r.files = facts.files;
    r.resultCode = facts.result;
    r.resultName = ResultName(facts.result);
    r.stoppedIn = facts.stoppedIn;
    r.recipeName = facts.recipe.name;
    r.recipeVersion = facts.recipe.version;
    r.recipeSha256 = facts.recipe.sha256;
    r.kelpieVersion = KELPIE_PRODUCT_VERSION_TEXT;
    r.libraryVersion = libraryVersion_;
    FillIdentity(r, facts.identity);
    return r;
}

}  // namespace kelpie
