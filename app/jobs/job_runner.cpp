#include "app/jobs/job_runner.h"

#include "app/jobs/job_cells.h"

namespace kelpie {

JobRunner::~JobRunner() {
    if (busy_) RequestStop();
    if (worker_.joinable()) worker_.join();
}

bool JobRunner::Start(JobKind kind) {
    if (busy_) return false;
    // The last worker has handed the window back; all that is left of it is
    // its return.
    if (worker_.joinable()) worker_.join();
    busy_ = true;
    kind_ = kind;
    stopRequested_.store(false, std::memory_order_release);
    worker_ = std::thread([this, kind] {
        if (kind == JobKind::Dump)
            DumpJob(*this);
        else
            UpdateJob(*this, kind == JobKind::RepeatUpdate);
    });
    return true;
}

void JobRunner::RequestStop() {
    if (!busy_) return;
    stopRequested_.store(true, std::memory_order_release);
    SetStop(host_.Job(), 1);
}

}  // namespace kelpie
