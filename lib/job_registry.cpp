#include "lib/job_registry.h"

#include <algorithm>
#include <vector>

#include "lib/part_catalogue.h"

namespace kelpie {
namespace {

// A caller that makes a new request for every pass would grow the table
// without end; the newest ended ones are all that anyone asks about. Enough
// are kept for every port of a large gang, ending at once, to ask about its
// own afterwards. Running jobs and those with handlers are kept whatever
// their number.
constexpr size_t kKeptEnded = 1024;
// Handlers stay until the caller clears them; a caller that never does is
// told so once this many requests hold some.
constexpr size_t kMostWithHandlers = 1024;

struct Entry {
    const JobRequest* key;
    std::shared_ptr<JobContext> job;
};

std::mutex tableMutex;
std::vector<Entry> table;  // the least recently used first

bool Evictable(const JobContext& job) {
    std::lock_guard lock(job.mutex);
    return !job.running.load() && !job.HasHandlers();
}

// The entry of `key`, moved to the back as the newest; end() when there is none.
std::vector<Entry>::iterator Touch(const JobRequest* key) {
    auto it = std::find_if(table.begin(), table.end(), [key](const Entry& e) { return e.key == key; });
    if (it == table.end()) return it;
    std::rotate(it, it + 1, table.end());
    return table.end() - 1;
}

std::shared_ptr<JobContext> Make(const JobRequest* key) {
    size_t ended = 0;
    for (const Entry& e : table) ended += Evictable(*e.job) ? 1 : 0;
    for (auto it = table.begin(); ended >= kKeptEnded && it != table.end();) {
        if (Evictable(*it->job)) {
            it = table.erase(it);
            --ended;
        } else {
            ++it;
        }
    }
    table.push_back({key, std::make_shared<JobContext>()});
    return table.back().job;
}

}  // namespace

std::shared_ptr<JobContext> BeginCall(JobRequest* request) {
    std::lock_guard lock(tableMutex);
    auto it = Touch(request);
    std::shared_ptr<JobContext> job = it != table.end() ? it->job : Make(request);
    std::lock_guard jobLock(job->mutex);
    if (job->running.load()) return nullptr;
    job->running.store(true);
    job->request = request;
    job->notes = JobNotes{};
    ForgetLinkGone(job->link);
    return job;
}

void EndCall(JobContext& job) {
    std::lock_guard lock(job.mutex);
    job.notes.linkLost = LinkGone(job.link);
    job.request = nullptr;
    job.running.store(false);
}

std::shared_ptr<JobContext> FindJob(const JobRequest* request) {
    if (!request) return nullptr;
    std::lock_guard lock(tableMutex);
    auto it = std::find_if(table.begin(), table.end(), [request](const Entry& e) { return e.key == request; });
    return it == table.end() ? nullptr : it->job;
}

bool SetJobHandler(const JobRequest* request, bool clearing, const std::function<void(JobContext&)>& set) {
    if (!request) return false;
    std::lock_guard lock(tableMutex);
    auto it = Touch(request);
    if (it == table.end()) {
        if (clearing) return true;  // nothing was set
        size_t holding = 0;
        for (const Entry& e : table) {
            std::lock_guard jobLock(e.job->mutex);
            holding += e.job->HasHandlers() ? 1 : 0;
        }
        if (holding >= kMostWithHandlers) return false;
        Make(request);
        it = table.end() - 1;
    }
    std::lock_guard jobLock(it->job->mutex);
    set(*it->job);
    return true;
}

JobNotes NotesOf(const JobRequest* request) {
    const std::shared_ptr<JobContext> job = FindJob(request);
    if (!job) return JobNotes{};
    std::lock_guard lock(job->mutex);
    JobNotes now = job->notes;
    if (job->running.load()) now.linkLost = LinkGone(job->link);
    return now;
}

void NoteHandshakeIdentity(JobContext& job) {
    const DeviceIdentity& found = job.identity;
    KelpieIdentity id = JobNotes{}.identity;
    id.found = 1;
    id.updatePath = kUpdatePathBootRom;
    id.deviceId = found.deviceId;
    id.bootVersion = found.bootVersion;
    id.customerId = found.bootVersion >= 0x0100 ? found.customerId : -1;
    if (found.bootVersion >= 0x0104) id.protectState = found.protectBit ? KelpieProtectSet : KelpieProtectClear;
    id.clockHz = found.clockHz;
    id.maxBaud = found.maxBaud;
    for (int32_t i = 0; i < kPartCount; ++i) {
        const PartRecord& row = kPartCatalogue[i];
        if (row.updatePath == kUpdatePathBootRom && uint16_t(row.deviceId) == id.deviceId) id.catalogueIndex = i;
    }
    if (const PartRecord* row = CatalogueRow(job.request->partIndex); row && row->updatePath == kUpdatePathBootRom)
        id.expectedDeviceId = int32_t(row->deviceId & 0xFFFF);
    std::lock_guard lock(job.mutex);
    job.notes.identity = id;
}

void ForgetIdentity(JobContext& job) {
    std::lock_guard lock(job.mutex);
    job.notes.identity = JobNotes{}.identity;
}

void NoteLoaderIdentity(JobContext& job) {
    KelpieIdentity id = JobNotes{}.identity;
    id.found = 1;
    id.updatePath = kUpdatePathLoader;
    std::lock_guard lock(job.mutex);
    job.notes.identity = id;
}

}  // namespace kelpie
