/*
 * Keeps notes for each request, keyed by its address in a small table under one mutex, so other
 * threads can ask about a job while it runs and after it ends. NotesBegin clears a request's notes
 * and marks it as running. NotesEnd records whether the link went away and clears that mark. The
 * identity calls store what a handshake or a ping found.
 */
#include "lib/job_notes.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "lib/device_identity.h"
#include "lib/link.h"
#include "lib/part_catalogue.h"

namespace kelpie {
namespace {

// A caller that makes a new request for every pass would grow a map without
// end; the newest few are all that anyone asks about.
constexpr size_t kKept = 64;

std::mutex mutex;
std::vector<std::pair<const JobRequest*, JobNotes>> kept;  // oldest first
// Only one request is marked at a time; a NotesBegin for another request replaces the mark.
const JobRequest* running = nullptr;

// A found entry moves to the back; once 64 are kept, a new one evicts the front entry, whose notes
// are then lost.
JobNotes& Slot(const JobRequest* job) {
    auto it = std::find_if(kept.begin(), kept.end(), [job](const auto& e) { return e.first == job; });
    if (it != kept.end()) {
        // Move it to the back: the newest.
        std::rotate(it, it + 1, kept.end());
        return kept.back().second;
    }
    if (kept.size() >= kKept) kept.erase(kept.begin());
    kept.emplace_back(job, JobNotes{});
    return kept.back().second;
}

}  // namespace

void NotesBegin(const JobRequest* job) {
    std::lock_guard lock(mutex);
    Slot(job) = JobNotes{};
    running = job;
    ForgetLinkGone();
}

void NotesEnd(const JobRequest* job) {
    std::lock_guard lock(mutex);
    Slot(job).linkLost = LinkGone();
    if (running == job) running = nullptr;
}

void NoteHandshakeIdentity(const JobRequest* job) {
    KelpieIdentity id = JobNotes{}.identity;
    id.found = 1;
    id.updatePath = kUpdatePathBootRom;
    id.deviceId = deviceIdentity.deviceId;
    id.bootVersion = deviceIdentity.bootVersion;
    id.customerId = deviceIdentity.bootVersion >= 0x0100 ? deviceIdentity.customerId : -1;
    if (deviceIdentity.bootVersion >= 0x0104)
        id.protectState = deviceIdentity.protectBit ? KelpieProtectSet : KelpieProtectClear;
    id.clockHz = deviceIdentity.clockHz;
    id.maxBaud = deviceIdentity.maxBaud;
    // The loop does not stop at a match: if two boot-ROM rows share a device id, the later index
    // wins.
    for (int32_t i = 0; i < kPartCount; ++i) {
        const PartRecord& row = kPartCatalogue[i];
        if (row.updatePath == kUpdatePathBootRom && uint16_t(row.deviceId) == id.deviceId) id.catalogueIndex = i;
    }
    if (const PartRecord* row = CatalogueRow(job->partIndex); row && row->updatePath == kUpdatePathBootRom)
        id.expectedDeviceId = int32_t(row->deviceId & 0xFFFF);
    std::lock_guard lock(mutex);
    Slot(job).identity = id;
}

void NoteLoaderIdentity(const JobRequest* job) {
    KelpieIdentity id = JobNotes{}.identity;
    id.found = 1;
    id.updatePath = kUpdatePathLoader;
    std::lock_guard lock(mutex);
    Slot(job).identity = id;
}

bool JobRunning(const JobRequest* job) {
    std::lock_guard lock(mutex);
    return job && running == job;
}

// Looks the entry up without Slot, so asking neither adds an entry nor changes the order; while
// the job runs, linkLost is read live.
JobNotes NotesOf(const JobRequest* job) {
    std::lock_guard lock(mutex);
    for (const auto& [key, notes] : kept) {
        if (key != job) continue;
        JobNotes now = notes;
        if (running == job) now.linkLost = LinkGone();
        return now;
    }
    return JobNotes{};
}

}  // namespace kelpie
