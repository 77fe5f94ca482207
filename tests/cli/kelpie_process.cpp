/*
 * Runs the kelpie program as a child process for tests and collects what it writes. The
 * constructor builds the environment, forks, connects the child's standard streams to pipes, a
 * pseudo-terminal or files, and keeps the read ends in outFd_ and errFd_. Pump, driven by
 * WaitForOutput and Wait, appends whatever is readable to out_ and err_ and closes each descriptor
 * at end-of-file. Wait reaps the child once and caches the result in ended_; the destructor kills
 * and reaps a child that was never waited for.
 */
#include "kelpie_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace clitest {
namespace {

// Drops the inherited locale, runtime-folder and port variables, forces LC_ALL=C and a runtime
// folder, then applies options.env so a test's entry replaces any entry of the same name.
std::vector<std::string> Environment(const RunOptions& options) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // Messages in English unless a test asks otherwise; no adapter pointed anywhere.
        if (name == "LC_ALL" || name == "LANG" || name == "LC_MESSAGES" || name == "XDG_RUNTIME_DIR" ||
            name == "HOPWIRE_PORT" || name == "SPANLINK_PORT")
            continue;
        env.push_back(entry);
    }
    env.push_back("LC_ALL=C");
    env.push_back("XDG_RUNTIME_DIR=" + (options.runtimeDir.empty() ? std::filesystem::temp_directory_path().string() +
                                                                         "/kelpie-cli-test-none"
                                                                   : options.runtimeDir));
    for (const std::string& e : options.env) {
        // The name keeps its '=', so "LANG=x" removes LANG but not LANGUAGE.
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(env, [&](const std::string& x) { return x.starts_with(name); });
        env.push_back(e);
    }
    return env;
}

}  // namespace

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Counts matches that do not overlap: each search resumes after the previous match, so "aa"
    // occurs twice in "aaaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

KelpieProcess::KelpieProcess(const std::vector<std::string>& args, const RunOptions& options) {
    const std::string program = options.program.empty() ? KELPIE_PATH : options.program;
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = Environment(options);

    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    // With stdinTerminal alone only standard input uses the terminal; output still goes through
    // the pipes.
    if (options.terminal || options.stdinTerminal) pty_ = std::make_unique<testsupport::PseudoTerminal>();
    if (!options.terminal) {
        // If a pipe cannot be made, pid_ stays -1 and Started() reports false.
        if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return;
    }
    // Built before fork so the child only reads ready pointers; they point into argStrings and
    // envStrings, which outlive the exec.
    std::vector<char*> argv, envp;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string slave = pty_ ? pty_->SlavePath() : "";
    const std::string outFile = options.stdoutFile, errFile = options.stderrFile;

    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls from here to exec.
        setsid();
        int in = -1;
        if (pty_) {
            in = open(slave.c_str(), O_RDWR);
        } else {
            in = open("/dev/null", O_RDONLY);
        }
        dup2(in, STDIN_FILENO);
        if (options.terminal) {
            dup2(in, STDOUT_FILENO);
            dup2(in, STDERR_FILENO);
        } else {
            dup2(outPipe[1], STDOUT_FILENO);
            dup2(errPipe[1], STDERR_FILENO);
        }
        // File redirections come after the pipe setup and so replace it.
        if (!outFile.empty()) dup2(open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
        if (errFile == "-") close(STDERR_FILENO);
        else if (!errFile.empty()) dup2(open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        if (options.user) {
            const gid_t group = *options.user;
            // Groups are dropped and the group set before the user, because after setuid the
            // change could be refused; the group takes the user's number. 126 marks a failed
            // switch, 127 a failed exec.
            if (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(*options.user) != 0) _exit(126);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (options.terminal) {
        // Everything arrives through the master, so out_ holds both streams and errFd_ stays -1.
        outFd_ = dup(pty_->MasterFd());
    } else {
        // Closing the parent's write ends lets a read see end-of-file once the child closes its
        // copies.
        close(outPipe[1]);
        close(errPipe[1]);
        outFd_ = outPipe[0];
        errFd_ = errPipe[0];
    }
}

KelpieProcess::~KelpieProcess() {
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) close(outFd_);
    if (errFd_ >= 0) close(errFd_);
}

void KelpieProcess::Pump(int timeoutMs) {
    pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
    // A descriptor of -1 is ignored by poll, so a stream already closed needs no special case.
    if (poll(fds, 2, timeoutMs) <= 0) return;
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[4096];
        const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            (i == 0 ? out_ : err_).append(buffer, size_t(n));
        } else if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            // Closed (a pipe) or hung up (the terminal's last user left).
            close(fds[i].fd);
            (i == 0 ? outFd_ : errFd_) = -1;
        }
    }
}

bool KelpieProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds bound, size_t count) {
    const auto until = std::chrono::steady_clock::now() + bound;
    // Searches the whole captured text each round, so a match split across two reads is still
    // found.
    while (Count(out_ + err_, text) < count) {
        if (std::chrono::steady_clock::now() >= until) return false;
        // Both streams closed: the text can no longer arrive.
        if (outFd_ < 0 && errFd_ < 0) return false;
        Pump(50);
    }
    return true;
}

void KelpieProcess::Signal(int signal) {
    if (pid_ > 0 && !ended_) kill(pid_, signal);
}

void KelpieProcess::Type(const std::string& text) {
    if (pty_) pty_->Send(std::vector<uint8_t>(text.begin(), text.end()));
}

Ended KelpieProcess::Wait(std::chrono::milliseconds bound) {
    // Cached, so later calls and the destructor neither wait nor kill again.
    if (ended_) return *ended_;
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            Ended e;
            e.exited = WIFEXITED(status);
            e.status = e.exited ? WEXITSTATUS(status) : -1;
            e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            ended_ = e;
            // What is still in the pipes (a terminal hangs up when the last user leaves).
            for (int i = 0; i < 200 && (outFd_ >= 0 || errFd_ >= 0); ++i) {
                if (pty_ && outFd_ >= 0) {
                    pollfd p{outFd_, POLLIN, 0};
                    // On a terminal, stops as soon as the master has nothing readable rather than
                    // waiting for a hang-up.
                    if (poll(&p, 1, 0) <= 0) break;
                }
                Pump(50);
            }
            return e;
        }
        if (std::chrono::steady_clock::now() >= until) {
            // On timeout the child is killed and a default Ended is returned: not exited and
            // signal 0, unlike a real death by signal.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            ended_ = Ended{};
            return *ended_;
        }
        // Reading while waiting keeps a child that fills a pipe from blocking forever.
        Pump(20);
    }
}

Finished RunKelpie(const std::vector<std::string>& args, const RunOptions& options) {
    KelpieProcess p(args, options);
    Finished run;
    run.ended = p.Wait();
    run.out = p.Out();
    run.err = p.Err();
    return run;
}

}  // namespace clitest
