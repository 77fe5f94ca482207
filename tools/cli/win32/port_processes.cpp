// Several ports at once on Windows: there is no fork, so each port's process
// is kelpie.exe started again with the same command line and --port-process,
// which prepares the same job and runs the one port, speaking the lines of
// port_lines.h on its standard output and input. The children are a process
// group of their own and ignore the console's Ctrl-C and Ctrl-Break: this
// process hears them and passes the stop on, as on Linux. Each port has a
// thread that starts its process (all at once: a process takes a while to
// come up) and reads its pipe; this thread waits for what they hand over and
// for Ctrl-C together, and handles every line.
#include "tools/cli/port_processes.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <mutex>
#include <thread>

#include "tools/cli/console_job.h"
#include "tools/cli/interrupts.h"
#include "tools/cli/port_lines.h"
#include "tools/cli/port_run.h"
#include "tools/cli/stop_source.h"
#include "tools/cli/win32/interrupt_event.h"

namespace cli {
namespace {

constexpr DWORD kTickMs = 50;  // the live lines' redraw on a terminal

void WriteAll(HANDLE handle, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        DWORD n = 0;
        if (!WriteFile(handle, text.data() + done, DWORD(text.size() - done), &n, nullptr) || n == 0)
            return;  // the other side is gone; nothing more to tell it
        done += n;
    }
}

std::string LastErrorText() {
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out;
    if (text) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        if (size > 1) {
            out.resize(size_t(size));
            WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
            out.resize(size_t(size - 1));
        }
        LocalFree(text);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return out.empty() ? "error " + std::to_string(code) : out;
}

// One argument as CommandLineToArgvW and the C runtime read it back:
// quoted when it has blanks or quotes (or is empty), a quote escaped, and
// backslashes doubled where a quote follows them.
std::wstring Quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return L"";
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// This process's own command line (as typed, in UTF-16, not the code page's
// argv) with --port-process after the command word, so that the child reads
// every option exactly as this process did. The program's name is the module's
// (its first argument follows rules of its own: quoted, nothing escaped).
std::wstring ChildCommandLine(const std::wstring& program, size_t index, bool canAsk) {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv) return L"";
    std::wstring line = L"\"" + program + L"\"";
    for (int i = 1; i < count; ++i) {
        line += L" " + Quoted(argv[i]);
        if (i == 1) line += L" --port-process " + std::to_wstring(index) + (canAsk ? L":1" : L":0");
    }
    LocalFree(argv);
    return line;
}

// What the ports' threads hand over: that a port's process started (or could
// not), a chunk of its lines, its end.
struct Message {
    enum class Kind { Started, Failed, Bytes, Ended } kind;
    size_t slot;
    std::string text;  // the bytes, or why it did not start
};

struct Inbox {
    std::mutex mutex;
    std::vector<Message> messages;
    HANDLE ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ~Inbox() { CloseHandle(ready); }
    void Put(Message message) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            messages.push_back(std::move(message));
        }
        SetEvent(ready);
    }
};

struct Child {
    PROCESS_INFORMATION process{};
    HANDLE report = nullptr;   // we read
    HANDLE control = nullptr;  // we write
    HANDLE reportWrite = nullptr, controlRead = nullptr;  // its ends, until it has them
    std::thread thread;
    bool started = false;
};

bool MakePipes(Child& child, std::string& why) {
    SECURITY_ATTRIBUTES plain{sizeof plain, nullptr, FALSE};
    if (!CreatePipe(&child.report, &child.reportWrite, &plain, 0)) {
        why = "cannot make a pipe: " + LastErrorText();
        return false;
    }
    if (!CreatePipe(&child.controlRead, &child.control, &plain, 0)) {
        why = "cannot make a pipe: " + LastErrorText();
        return false;
    }
    return true;
}

// Starts one port's process: its standard input and output are its ends of
// the two pipes, its standard error is ours. The processes start at the same
// time (each takes a while to come up under some systems), so each names the
// handles it inherits; where the list is not honoured a sibling may hold
// another's ends too, which costs nothing but a later end of file.
bool StartChild(const std::wstring& program, const std::wstring& line, HANDLE error, Child& child,
                std::string& why) {
    SetHandleInformation(child.reportWrite, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    SetHandleInformation(child.controlRead, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    HANDLE inherited[3] = {child.controlRead, child.reportWrite, error};
    const DWORD inheritedCount = error ? 3 : 2;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    const bool listed = size && InitializeProcThreadAttributeList(attributes, 1, 0, &size) &&
                        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                  inheritedCount * sizeof(HANDLE), nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = listed ? sizeof startup : sizeof startup.StartupInfo;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = child.controlRead;
    startup.StartupInfo.hStdOutput = child.reportWrite;
    startup.StartupInfo.hStdError = error;
    startup.lpAttributeList = listed ? attributes : nullptr;
    std::wstring mutableLine = line;
    const BOOL made = CreateProcessW(program.c_str(), mutableLine.data(), nullptr, nullptr, TRUE,
                                     CREATE_NEW_PROCESS_GROUP | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr,
                                     nullptr, &startup.StartupInfo, &child.process);
    if (!made) why = LastErrorText();
    if (listed) DeleteProcThreadAttributeList(attributes);
    CloseHandle(child.reportWrite);
    CloseHandle(child.controlRead);
    child.reportWrite = child.controlRead = nullptr;
    if (!made) return false;
    CloseHandle(child.process.hThread);
    child.process.hThread = nullptr;
    return true;
}

// A port's process: the parent's bytes, read by a thread of its own, since
// nothing on Windows waits on a pipe and a timeout together. Shared with the
// reader, which outlives the control while it waits on a pipe the parent keeps open.
struct Heard {
    std::mutex mutex;
    ControlBytes bytes;
};

class PipeControl : public JobControl {
public:
    PipeControl(HANDLE in, ReportSink& report, std::optional<bool> lock, bool canAsk)
        : heard_(std::make_shared<Heard>()), report_(report), lock_(lock), canAsk_(canAsk) {
        std::thread([in, heard = heard_] {
            char buffer[64];
            for (;;) {
                DWORD n = 0;
                const bool ok = ReadFile(in, buffer, sizeof buffer, &n, nullptr) != 0;
                std::lock_guard<std::mutex> lock(heard->mutex);
                if (!ok) {
                    heard->bytes.stop = true;  // the parent is gone: end as if stopped
                    return;
                }
                heard->bytes.Take(buffer, n);
            }
        }).detach();
    }
    int Fd() const override { return -1; }
    void OnReadable() override {}
    bool StopRequested() const override {
        std::lock_guard<std::mutex> lock(heard_->mutex);
        return heard_->bytes.stop;
    }
    std::optional<bool> Ask(const std::string& text, JobSink& sink) override {
        {
            std::lock_guard<std::mutex> lock(heard_->mutex);
            heard_->bytes.answer.reset();
        }
        if (const auto answer = AnswerWithoutAsking(text, lock_, canAsk_, sink)) return answer;
        report_.Question(text);
        return std::nullopt;
    }
    std::optional<bool> TakeAnswer() override {
        std::lock_guard<std::mutex> lock(heard_->mutex);
        const auto answer = heard_->bytes.answer;
        heard_->bytes.answer.reset();
        return answer;
    }

private:
    std::shared_ptr<Heard> heard_;
    ReportSink& report_;
    std::optional<bool> lock_;
    bool canAsk_;
};

// For a wait outside the library's call (a busy log) to hear the parent's stop.
PipeControl* childControl = nullptr;

bool ChildStopPending() { return childControl && childControl->StopRequested(); }

}  // namespace

std::string SeveralPortsRefusal() { return ""; }

bool RunPortsInProcesses(const PortsRun& run, ConsoleView& view, std::vector<std::vector<PassResult>>& results,
                         std::string& error) {
    const std::wstring program = ModulePath();
    if (program.empty()) {
        error = "cannot find kelpie.exe's own path: " + LastErrorText();
        return false;
    }
    std::vector<Child> children(run.ports.size());
    for (size_t i = 0; i < children.size(); ++i) {
        std::string why;
        if (!MakePipes(children[i], why)) {
            for (Child& c : children)
                for (HANDLE h : {c.report, c.control, c.reportWrite, c.controlRead})
                    if (h) CloseHandle(h);
            error = why;
            return false;
        }
    }
    HANDLE childError = nullptr;  // none when this process has no standard error
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &childError, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
    // Bytes for a process not yet started wait in its pipe.
    PortReports reports(run, view, results,
                        [&](size_t slot, const std::string& bytes) { WriteAll(children[slot].control, bytes); });
    Inbox inbox;
    std::fflush(nullptr);
    // A thread per port starts its process and reads its lines.
    for (size_t i = 0; i < children.size(); ++i) {
        children[i].thread = std::thread([&, i, line = ChildCommandLine(program, i, run.canAsk)] {
            Child& child = children[i];
            std::string why;
            if (!StartChild(program, line, childError, child, why)) {
                inbox.Put({Message::Kind::Failed, i, why});
                return;
            }
            inbox.Put({Message::Kind::Started, i, ""});
            char buffer[4096];
            DWORD n = 0;
            while (ReadFile(child.report, buffer, sizeof buffer, &n, nullptr))
                if (n) inbox.Put({Message::Kind::Bytes, i, std::string(buffer, n)});
            inbox.Put({Message::Kind::Ended, i, ""});
        });
    }

    std::vector<pid_t> ids;
    size_t open = children.size();
    bool stopSent = false;
    while (open > 0) {
        const HANDLE wake[2] = {inbox.ready, InterruptEvent()};
        // The interrupt event stays set: once the stop went out, only the ports wake us.
        const DWORD count = stopSent || !wake[1] ? 1 : 2;
        WaitForMultipleObjects(count, wake, FALSE, view.Terminal() ? kTickMs : INFINITE);
        view.Tick();
        if (Interrupted() && !stopSent) {
            reports.StopAll();
            stopSent = true;
        }
        std::vector<Message> messages;
        {
            std::lock_guard<std::mutex> lock(inbox.mutex);
            messages.swap(inbox.messages);
        }
        for (const Message& m : messages) {
            switch (m.kind) {
                case Message::Kind::Started:
                    children[m.slot].started = true;
                    ids.push_back(pid_t(children[m.slot].process.dwProcessId));
                    SetAbortProcesses(ids.data(), int(ids.size()));
                    break;
                case Message::Kind::Failed:
                    // The others stop and are waited for; the run ends with the reason.
                    if (error.empty()) error = "cannot start a process for " + run.ports[m.slot] + ": " + m.text;
                    reports.StopAll();
                    stopSent = true;
                    --open;
                    break;
                case Message::Kind::Bytes: reports.Take(m.slot, m.text.data(), m.text.size()); break;
                case Message::Kind::Ended: --open; break;
            }
        }
    }
    for (size_t i = 0; i < children.size(); ++i) {
        Child& child = children[i];
        child.thread.join();
        if (child.started) {
            WaitForSingleObject(child.process.hProcess, INFINITE);
            reports.Ended(i);
            CloseHandle(child.process.hProcess);
        }
        CloseHandle(child.report);
        CloseHandle(child.control);
    }
    if (childError) CloseHandle(childError);
    SetAbortProcesses(nullptr, 0);
    return error.empty();
}

int RunAsPortProcess(const PortsRun& run, size_t index) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    ReportSink sink([out](const std::string& line) { WriteAll(out, line); });
    PipeControl control(GetStdHandle(STD_INPUT_HANDLE), sink, run.lock, run.canAsk);
    childControl = &control;
    SetStopSource(&ChildStopPending);
    RunPort(*run.job, run.ports[index], sink, control);
    SetStopSource(nullptr);
    childControl = nullptr;
    return 0;
}

}  // namespace cli
