// A build without the records' stores: the window says so once, when it
// starts with records on, and keeps nothing.
#include "app/records/window_records.h"

#include "records/trouble.h"

namespace records {
class Recorder {};  // never made in this build
}  // namespace records

namespace kelpie {

std::unique_ptr<WindowRecords> WindowRecords::FromSettings(const LogSettings& settings, Say say) {
    if (settings.enabled && say) say(records::Trouble{records::Trouble::Kind::NotBuilt, "", "", "", 0});
    return nullptr;
}

WindowRecords::~WindowRecords() = default;

std::string WindowRecords::StoreName() const { return {}; }

void WindowRecords::Keep(const JobPassFacts&) {}

std::string WindowRecords::Begin(const JobPassFacts&) { return {}; }

}  // namespace kelpie
