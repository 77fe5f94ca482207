// A kelpie built without the production records' stores (-DKELPIE_WITH_RECORDS=OFF):
// no record is kept, and what needs one is refused with the reason.
#include <cstdio>

#include "tools/cli/commands/commands.h"
#include "tools/cli/commands/help_texts.h"
#include "tools/cli/job/pass_records.h"
#include "tools/cli/output/exit_status.h"

namespace cli {
namespace {

constexpr const char* kNoRecords = "this kelpie was built without production records";

}  // namespace

std::optional<RecordPlan> PlanRecords(const JobOptions&, const std::string&, std::string& whyNone) {
    whyNone = kNoRecords;
    return std::nullopt;
}

PassLogMaker RecordingLog(const RecordPlan&) { return {}; }

std::string ImageSha256(std::span<const uint8_t>) { return {}; }

int LogCommand(const Arguments&) { return UsageError(std::string("log: ") + kNoRecords, LogUsage()); }

}  // namespace cli
