#include "tools/cli/port_processes.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/texts/added_text.h"
#include "tools/cli/console_job.h"
#include "tools/cli/interrupts.h"
#include "tools/cli/stop_source.h"

namespace cli {
namespace {

// Lines from a child: B pass | W | P percent | S ignored | N text | Q text |
// E pass code ms portError-hex data-hex identity-hex record-hex, where the
// record is its id, start, serial number, why the pass did not run and the
// blocks sent and left out (empty when not an update), the port's error and why the pass did not run
// in the run's language, between tabs. Lines to a child: S (stop), Y, N.

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

std::string Unhex(const std::string& hex) {
    if (hex == "-") return "";
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the other side is gone; nothing more to tell it
        done += size_t(n);
    }
}

class ReportSink : public JobSink {
public:
    explicit ReportSink(int fd) : fd_(fd) {}
    void Begin(uint32_t pass) override { WriteAll(fd_, "B " + std::to_string(pass) + "\n"); }
    void Waiting() override { WriteAll(fd_, "W\n"); }
    void Progress(int percent) override { WriteAll(fd_, "P " + std::to_string(percent) + "\n"); }
    void Stopping(bool ignored) override { WriteAll(fd_, std::string("S ") + (ignored ? "1" : "0") + "\n"); }
    void Note(const std::string& text) override { WriteAll(fd_, "N " + OneLine(text) + "\n"); }
    void End(const PassResult& r) override {
        WriteAll(fd_, "E " + std::to_string(r.pass) + " " + std::to_string(r.code) + " " +
                          std::to_string(r.elapsedMs) + " " + Hex(r.portError) + " " +
                          Hex(std::string(r.data.begin(), r.data.end())) + " " + Hex(r.identityJson) + " " +
                          Hex(r.recordId + "\t" + r.startedAt + "\t" +
                              (r.serialNumber ? std::to_string(*r.serialNumber) : "") + "\t" + r.notRun + "\t" +
                              (r.blocksSent ? std::to_string(*r.blocksSent) : "") + "\t" +
                              (r.blocksSkipped ? std::to_string(*r.blocksSkipped) : "") + "\t" + r.portErrorText + "\t" +
                              r.notRunText) +
                          "\n");
    }
    void Tick() override {}
    void Question(const std::string& text) { WriteAll(fd_, "Q " + OneLine(text) + "\n"); }

private:
    int fd_;
};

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
            stop_ = true;  // the parent is gone: end as if stopped
            fd_ = -1;
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == 'S') stop_ = true;
            if (buffer[i] == 'Y') answer_ = true;
            if (buffer[i] == 'N') answer_ = false;
        }
    }
    bool StopRequested() const override { return stop_; }
    std::optional<bool> Ask(const std::string& text, JobSink& sink) override {
        answer_.reset();
        if (const auto answer = AnswerWithoutAsking(text, lock_, canAsk_, sink)) return answer;
        report_.Question(text);
        return std::nullopt;
    }
    std::optional<bool> TakeAnswer() override {
        const auto answer = answer_;
        answer_.reset();
        return answer;
    }

private:
    int fd_;
    ReportSink& report_;
    std::optional<bool> lock_;
    bool canAsk_;
    bool stop_ = false;
    std::optional<bool> answer_;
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
    std::string partial;
    bool open = true;
    bool inPass = false;
    uint32_t pass = 0;
    uint32_t passStart = 0;
    uint32_t number = 0;  // of its next message line: each port counts its own
};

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
    ReportSink sink(reportFd);
    ChildControl control(controlFd, sink, run.lock, run.canAsk);
    childControl = &control;
    SetStopSource(&ChildStopPending);
    RunPort(*run.job, run.ports[index], sink, control);
    close(reportFd);
    _exit(0);
}

void Handle(const PortsRun& run, ConsoleView& view, std::vector<Child>& children, size_t slot,
            const std::string& line, std::vector<PassResult>& results) {
    Child& child = children[slot];
    const char kind = line.empty() ? ' ' : line[0];
    const std::string rest = line.size() > 2 ? line.substr(2) : "";
    switch (kind) {
        case 'B':
            child.inPass = true;
            child.pass = uint32_t(std::stoul(rest));
            view.Begin(int(slot), child.number++, run.operation, run.findingDevices);
            break;
        case 'W': view.Waiting(int(slot)); break;
        case 'P': view.Progress(int(slot), std::stoi(rest)); break;
        case 'S': view.Stopping(int(slot), rest == "1"); break;
        case 'N': view.Note(int(slot), rest); break;
        case 'Q': {
            const bool yes = AskOnTerminal(view, "[" + run.ports[slot] + "] ", rest);
            WriteAll(child.control, yes ? "Y" : "N");
            if (Interrupted()) {
                for (Child& c : children) WriteAll(c.control, "S");
            }
            break;
        }
        case 'E': {
            char portError[4096] = {};
            char data[1024] = {};
            char identity[2048] = {};
            char record[4096] = {};
            PassResult r;
            unsigned pass = 0, ms = 0;
            int code = 0;
            if (std::sscanf(rest.c_str(), "%u %d %u %4095s %1023s %2047s %4095s", &pass, &code, &ms, portError, data,
                            identity, record) == 7) {
                const std::string fields = Unhex(record);
                std::vector<std::string> parts;
                for (size_t at = 0;;) {
                    const size_t tab = fields.find('\t', at);
                    parts.push_back(fields.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
                    if (tab == std::string::npos) break;
                    at = tab + 1;
                }
                parts.resize(8);
                r.recordId = parts[0];
                r.startedAt = parts[1];
                if (!parts[2].empty()) r.serialNumber = std::stoull(parts[2]);
                r.notRun = parts[3];
                if (!parts[4].empty()) r.blocksSent = uint32_t(std::stoul(parts[4]));
                if (!parts[5].empty()) r.blocksSkipped = uint32_t(std::stoul(parts[5]));
                r.portErrorText = parts[6];
                r.notRunText = parts[7];
                r.identityJson = Unhex(identity);
                r.pass = pass;
                r.code = code;
                r.elapsedMs = ms;
                r.portError = Unhex(portError);
                const std::string bytes = Unhex(data);
                r.data.assign(bytes.begin(), bytes.end());
            }
            child.inPass = false;
            view.End(int(slot), PassText(r, run.column, view.Language()), r.elapsedMs);
            if (!r.portError.empty()) view.Note(int(slot), PortErrorLine(r));
            if (!r.notRun.empty()) view.Note(int(slot), r.notRunText.empty() ? r.notRun : r.notRunText);
            results.push_back(r);
            break;
        }
        default: break;
    }
}

}  // namespace

std::string SeveralPortsRefusal() { return ""; }

bool RunPortsInProcesses(const PortsRun& run, ConsoleView& view, std::vector<std::vector<PassResult>>& results,
                         std::string& error) {
    results.assign(run.ports.size(), {});
    std::vector<Child> children(run.ports.size());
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
        children[i].passStart = 0;
        children[i].number = view.NextNumber();
    }
    std::vector<pid_t> pids;
    for (const Child& c : children) pids.push_back(c.pid);
    SetAbortProcesses(pids.data(), int(pids.size()));
    WriteAll(start[1], std::string(children.size(), 'g'));  // all begin
    close(start[0]);
    close(start[1]);

    bool stopSent = false;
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
        if (Interrupted() && !stopSent) {
            for (Child& c : children) WriteAll(c.control, "S");
            stopSent = true;
        }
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
            child.partial.append(buffer, size_t(n));
            size_t end;
            while ((end = child.partial.find('\n')) != std::string::npos) {
                const std::string line = child.partial.substr(0, end);
                child.partial.erase(0, end + 1);
                Handle(run, view, children, slots[k], line, results[slots[k]]);
            }
        }
    }
    for (size_t i = 0; i < children.size(); ++i) {
        Child& child = children[i];
        int status = 0;
        while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (child.inPass) {
            PassResult lost;
            lost.pass = child.pass;
            lost.lost = true;
            view.End(int(i), "", 0);
            view.Note(int(i), kelpie::AddedTextUtf8(kelpie::added::ProcessLost, view.Language()));
            results[i].push_back(lost);
        }
        close(child.report);
        close(child.control);
    }
    SetAbortProcesses(nullptr, 0);
    return true;
}

}  // namespace cli
