#include "tools/cli/port_processes.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/cli/console_job.h"
#include "tools/cli/interrupts.h"
#include "tools/cli/port_lines.h"
#include "tools/cli/port_run.h"
#include "tools/cli/stop_source.h"

namespace cli {
namespace {

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the other side is gone; nothing more to tell it
        done += size_t(n);
    }
}

class ChildControl : public JobControl {
public:
    ChildControl(int fd, ReportSink& report, std::optional<bool> lock, bool canAsk)
        : fd_(fd), report_(report), lock_(lock), canAsk_(canAsk) {}
    int Fd() const override { return fd_; }
    void OnReadable() override {
        char buffer[64];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) return;
            heard_.stop = true;  // the parent is gone: end as if stopped
            fd_ = -1;
            return;
        }
        heard_.Take(buffer, size_t(n));
    }
    bool StopRequested() const override { return heard_.stop; }
    std::optional<bool> Ask(const std::string& text, JobSink& sink) override {
        heard_.answer.reset();
        if (const auto answer = AnswerWithoutAsking(text, lock_, canAsk_, sink)) return answer;
        report_.Question(text);
        return std::nullopt;
    }
    std::optional<bool> TakeAnswer() override {
        const auto answer = heard_.answer;
        heard_.answer.reset();
        return answer;
    }

private:
    int fd_;
    ReportSink& report_;
    std::optional<bool> lock_;
    bool canAsk_;
    ControlBytes heard_;
};

// The port process's control, for a wait outside the library's call (a busy
// log) to hear the parent's stop at once.
ChildControl* childControl = nullptr;

bool ChildStopPending() {
    if (!childControl) return false;
    pollfd control{childControl->Fd(), POLLIN, 0};
    if (control.fd >= 0 && poll(&control, 1, 0) > 0) childControl->OnReadable();
    return childControl->StopRequested();
}

struct Child {
    pid_t pid = -1;
    int report = -1;   // we read
    int control = -1;  // we write
    bool open = true;
};

// Runs the port with its events to `reportFd` and the parent's bytes from `controlFd`.
void RunPortOn(const PortsRun& run, size_t index, int reportFd, int controlFd) {
    ReportSink sink([reportFd](const std::string& line) { WriteAll(reportFd, line); });
    ChildControl control(controlFd, sink, run.lock, run.canAsk);
    childControl = &control;
    SetStopSource(&ChildStopPending);
    RunPort(*run.job, run.ports[index], sink, control);
    SetStopSource(nullptr);
    childControl = nullptr;
}

[[noreturn]] void RunChild(const PortsRun& run, size_t index, int reportFd, int controlFd, int startFd) {
    setpgid(0, 0);  // Ctrl-C at the terminal reaches the parent only; it passes the stop on
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_DFL);
    // Waits, using no processor, until every port has its process: a port
    // started early would take the processor from the forks of the later ones.
    // End of file instead of its byte: the parent gave up before all began.
    char go = 0;
    ssize_t n;
    while ((n = read(startFd, &go, 1)) < 0 && errno == EINTR) {
    }
    if (n != 1) _exit(0);
    close(startFd);
    RunPortOn(run, index, reportFd, controlFd);
    close(reportFd);
    _exit(0);
}

// Some of what every port process does first and this one has not: read the
// clocks through the C++ library, end a condition variable. Each binds a libc
// entry point lazily, and the lookup walks the symbol tables of every library,
// pages that a forked process maps afresh: done here once, no child repeats
// it. (A thread started here would bind pthread_create too, but would make
// every later fork of this process dearer than the lookup it saves.)
void BindWhatPortsCall() {
    { std::condition_variable unused; }
    (void)std::chrono::steady_clock::now();
    (void)std::chrono::system_clock::now();
}

}  // namespace

std::string SeveralPortsRefusal() { return ""; }

bool RunPortsInProcesses(const PortsRun& run, ConsoleView& view, std::vector<std::vector<PassResult>>& results,
                         std::string& error) {
    std::vector<Child> children(run.ports.size());
    PortReports reports(run, view, results,
                        [&](size_t slot, const std::string& bytes) { WriteAll(children[slot].control, bytes); });
    BindWhatPortsCall();
    std::fflush(nullptr);  // nothing buffered may be printed twice
    // One byte each once all are forked; closed without them, the processes
    // already made end without touching their ports.
    int start[2];
    if (pipe2(start, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    auto giveUp = [&](const std::string& why) {
        error = why;
        close(start[0]);
        close(start[1]);
        return false;
    };
    for (size_t i = 0; i < run.ports.size(); ++i) {
        int report[2], control[2];
        if (pipe2(report, O_CLOEXEC) != 0) return giveUp(std::string("cannot make a pipe: ") + std::strerror(errno));
        if (pipe2(control, O_CLOEXEC) != 0) return giveUp(std::string("cannot make a pipe: ") + std::strerror(errno));
        const pid_t pid = fork();
        if (pid < 0)
            return giveUp(std::string("cannot start a process for ") + run.ports[i] + ": " + std::strerror(errno));
        if (pid == 0) {
            close(report[0]);
            close(control[1]);
            close(start[1]);
            for (size_t j = 0; j < i; ++j) {
                close(children[j].report);
                close(children[j].control);
            }
            RunChild(run, i, report[1], control[0], start[0]);
        }
        close(report[1]);
        close(control[0]);
        children[i].pid = pid;
        children[i].report = report[0];
        children[i].control = control[1];
    }
    std::vector<pid_t> pids;
    for (const Child& c : children) pids.push_back(c.pid);
    SetAbortProcesses(pids.data(), int(pids.size()));
    WriteAll(start[1], std::string(children.size(), 'g'));  // all begin
    close(start[0]);
    close(start[1]);

    for (;;) {
        std::vector<pollfd> fds;
        std::vector<size_t> slots;
        for (size_t i = 0; i < children.size(); ++i) {
            if (!children[i].open) continue;
            fds.push_back({children[i].report, POLLIN, 0});
            slots.push_back(i);
        }
        if (fds.empty()) break;
        fds.push_back({InterruptFd(), POLLIN, 0});
        const int ready = poll(fds.data(), fds.size(), 10);
        view.Tick();
        if (ready <= 0) continue;
        if (fds.back().revents & POLLIN) TakeInterrupt();
        if (Interrupted()) reports.StopAll();
        for (size_t k = 0; k < slots.size(); ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP))) continue;
            Child& child = children[slots[k]];
            char buffer[4096];
            const ssize_t n = read(child.report, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                child.open = false;
                continue;
            }
            reports.Take(slots[k], buffer, size_t(n));
        }
    }
    for (size_t i = 0; i < children.size(); ++i) {
        Child& child = children[i];
        int status = 0;
        while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
        reports.Ended(i);
        close(child.report);
        close(child.control);
    }
    SetAbortProcesses(nullptr, 0);
    return true;
}

int RunAsPortProcess(const PortsRun& run, size_t index) {
    RunPortOn(run, index, STDOUT_FILENO, STDIN_FILENO);
    return 0;
}

}  // namespace cli
