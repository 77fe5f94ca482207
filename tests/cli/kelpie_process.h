// The built kelpie as a real process: arguments, environment, standard
// streams (pipes, or a pseudo-terminal for all three), signals, exit status.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/pseudo_terminal.h"

namespace clitest {

using namespace std::chrono_literals;

struct RunOptions {
    std::vector<std::string> env;  // NAME=VALUE, over the test's own environment
    std::string runtimeDir;        // XDG_RUNTIME_DIR; empty: a folder of this process
    bool terminal = false;         // standard streams on a pseudo-terminal
    bool stdinTerminal = false;    // only standard input on a pseudo-terminal
    std::optional<uid_t> user;     // run as this user (and its group); needs root
    std::string program;           // another kelpie than the built one
    std::string stdoutFile;        // standard output into this file (/dev/full...) rather than a pipe
    std::string stderrFile;        // the same for standard error; "-": closed

    RunOptions& WithEnv(const std::string& entry) { return env.push_back(entry), *this; }
    RunOptions& WithRuntime(const std::string& dir) { return runtimeDir = dir, *this; }
    RunOptions& OnTerminal() { return terminal = true, *this; }
    RunOptions& WithProgram(const std::string& path) { return program = path, *this; }
    RunOptions& OutputTo(const std::string& path) { return stdoutFile = path, *this; }
    RunOptions& ErrorsTo(const std::string& path) { return stderrFile = path, *this; }
};

struct Ended {
    bool exited = false;
    int status = -1;  // the exit status when exited
    int signal = 0;   // the signal that ended it otherwise
};

class KelpieProcess {
public:
    KelpieProcess(const std::vector<std::string>& args, const RunOptions& options = {});
    ~KelpieProcess();
    KelpieProcess(const KelpieProcess&) = delete;
    KelpieProcess& operator=(const KelpieProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // Reads until `text` has appeared `count` times in the output or the bound passed.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds bound = 60s, size_t count = 1);
    void Signal(int signal);
    // Types on the terminal (terminal or stdinTerminal).
    void Type(const std::string& text);
    Ended Wait(std::chrono::milliseconds bound = 120s);

    // Standard output (everything, with terminal), and standard error.
    const std::string& Out() const { return out_; }
    const std::string& Err() const { return err_; }

private:
    void Pump(int timeoutMs);

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::unique_ptr<testsupport::PseudoTerminal> pty_;
    std::string out_, err_;
    std::optional<Ended> ended_;
};

struct Finished {
    Ended ended;
    std::string out, err;
};
// Runs kelpie to its end.
Finished RunKelpie(const std::vector<std::string>& args, const RunOptions& options = {});

size_t Count(const std::string& text, const std::string& what);

}  // namespace clitest
