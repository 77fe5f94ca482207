// Runs the window's jobs: one worker thread per job, at most one job at a
// time. The window's button handlers call Start and RequestStop; the workers
// (DumpJob, UpdateJob) change the window only through ui::CallOnUiThread.
#pragma once

#include <atomic>
#include <thread>

#include "app/jobs/job_host.h"
#include "app/jobs/job_kind.h"

namespace kelpie {

class JobRunner {
public:
    explicit JobRunner(JobHost& host) : host_(host) {}
    // Asks a running job to stop and waits for its worker. The window cannot
    // close while a job runs (Exit is off), so a worker is past its last call
    // onto the UI thread by then.
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    // UI thread. From the click that starts a job until its worker hands the
    // window back, whatever the buttons read.
    bool Busy() const { return busy_; }
    // The running job's button, which stops it; 0 while idle.
    int RunningButton() const { return busy_ ? JobButton(kind_) : 0; }
    // Starts the job's worker; false while another job runs.
    bool Start(JobKind kind);
    // The stop cell becomes 1. A request made between two passes of a repeat
    // is kept for the next pass, which then ends at once.
    void RequestStop();

    // For the workers.
    JobHost& Host() { return host_; }
    bool StopRequested() const { return stopRequested_.load(std::memory_order_acquire); }
    // Called inside a worker's last call onto the UI thread: the window is
    // free for the next job.
    void Ended() { busy_ = false; }

private:
    JobHost& host_;
    bool busy_ = false;
    JobKind kind_ = JobKind::Dump;
    std::atomic<bool> stopRequested_{false};
    std::thread worker_;
};

// The workers; each returns 0 when its job is over.
int DumpJob(JobRunner& runner);
int UpdateJob(JobRunner& runner, bool repeatUpdate);

}  // namespace kelpie
