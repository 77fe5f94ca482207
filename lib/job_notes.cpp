#include "lib/job_notes.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "lib/link.h"

namespace kelpie {
namespace {

// A caller that makes a new request for every pass would grow a map without
// end; the newest few are all that anyone asks about.
constexpr size_t kKept = 64;

std::mutex mutex;
std::vector<std::pair<const JobRequest*, JobNotes>> kept;  // oldest first
const JobRequest* running = nullptr;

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
