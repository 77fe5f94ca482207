#include "support/postgres_server.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

// The process environment, copied and filtered by Spawn before each fork.
extern char** environ;

namespace testsupport {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The exit status of a child that could not become the server's user, or
// enter or write to the folder.
constexpr int kCannotPrepare = 126;
// Both waits below poll at this step: the start limit bounds the PQping loop, the stop limit
// bounds the wait after SIGINT before SIGKILL.
constexpr auto kPollEvery = std::chrono::milliseconds(20);
constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kStopLimit = std::chrono::seconds(60);

// Debian keeps each major version's binaries in a folder of its own; the
// newest one is taken. Elsewhere they may be on PATH.
std::string FindServerBinaries() {
    std::error_code ec;
    int best = -1;
    std::string found;
    for (const fs::directory_entry& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const fs::path bin = entry.path() / "bin";
        const int version = std::atoi(entry.path().filename().c_str());
        if (version > best && access((bin / "initdb").c_str(), X_OK) == 0 && access((bin / "postgres").c_str(), X_OK) == 0) {
            best = version;
            found = bin.string();
        }
    }
    if (!found.empty()) return found;
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && access((fs::path(folder) / "initdb").c_str(), X_OK) == 0 &&
            access((fs::path(folder) / "postgres").c_str(), X_OK) == 0)
            return folder;
    }
    return {};
}

// Polls without blocking until the child is reaped or the limit passes; a waitpid error other than
// EINTR also counts as exited, since there is then no child left to wait for.
bool Exited(pid_t pid, int* status, Clock::duration limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
        const pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(kPollEvery);
    }
}

// A port of 127.0.0.1 that nobody listens on now (the kernel's choice).
int FreeTcpPort() {
    // Binding to port 0 has the kernel pick a free port, which getsockname then reads back; the
    // socket is closed so the server can bind that port itself, and -1 comes back if any step
    // failed.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

std::string RandomPassword() {
    // 56 characters; sizeof counts the terminating NUL, hence the minus one, so every pick is a
    // real letter or digit.
    static const char letters[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device device;
    std::string password;
    for (int k = 0; k < 24; ++k) password += letters[device() % (sizeof letters - 1)];
    return password;
}

}  // namespace

// Impl holds everything the server's lifetime needs: pid is above 0 only while a started server
// has not been stopped or reaped, and watchdog and watchdogPid are -1 whenever no watchdog is
// running.
struct PostgresServer::Impl {
    Options options;
    std::string bin;     // the folder of initdb and postgres
    std::string folder;  // socket, log files and data/
    uid_t uid = 0;
    gid_t gid = 0;
    bool switchUser = false;
    pid_t pid = -1;
    int watchdog = -1;  // the writing end of the watchdog's pipe
    pid_t watchdogPid = -1;
    int tcpPort = -1;
    std::string password;

    // Runs initdb into folder/data and, when a password is set, hands it over and rewrites
    // pg_hba.conf; on failure the reason goes into problem.
    bool Initialise(std::string& problem);
    // Runs `argv` as the server's user with its output appended to `log`;
    // returns the child's id, or -1.
    pid_t Spawn(const std::vector<std::string>& argv, const std::string& log);
    // A process that waits for this one to end without Stop() and then
    // stops the server and removes the folder.
    void Watch();
    void Unwatch();
    std::string LogTail(const std::string& log) const;
};

// The port used when there is no TCP port; the server then has only its socket in the folder,
// which clients reach through this same port number.
static constexpr int kPort = 5432;

// Each early return leaves a message in problem_; missing_ is set only when the programs are
// absent, which later makes Start refuse at once.
PostgresServer::PostgresServer(Options options) : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.options = options;
    d.bin = FindServerBinaries();
    if (d.bin.empty()) {
        missing_ = "the PostgreSQL server binaries (initdb, postgres) are not installed";
        problem_ = missing_;
        return;
    }
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        d.switchUser = true;
        // 65534 is taken when the system has no entry for nobody.
        d.uid = nobody ? nobody->pw_uid : 65534;
        d.gid = nobody ? nobody->pw_gid : 65534;
    }
    // Under /tmp: a build folder may be closed to the server's user.
    std::string pattern = "/tmp/kelpie-pg-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        problem_ = "cannot make a folder in /tmp";
        return;
    }
    d.folder = pattern;
    // The server's user must own the folder, since initdb and postgres create their files in it
    // after dropping root.
    if (d.switchUser && chown(d.folder.c_str(), d.uid, d.gid) != 0) {
        problem_ = "cannot hand " + d.folder + " to user " + std::to_string(d.uid);
        return;
    }
    if (options.tcp) {
        d.tcpPort = FreeTcpPort();
        d.password = RandomPassword();
        // The password is made even when no port is found; only the port decides whether setup
        // goes on.
        if (d.tcpPort <= 0) {
            problem_ = "no free TCP port on 127.0.0.1";
            return;
        }
    }
    // Initialise must run first: Start launches postgres on folder/data, which initdb creates.
    if (!d.Initialise(problem_) || !Start()) return;
    if (const std::string error = Execute("CREATE DATABASE kelpie", "postgres"); !error.empty())
        problem_ = "cannot create the database kelpie: " + error;
}

PostgresServer::~PostgresServer() {
    // Stop also releases the watchdog, so the folder is removed here and not by the watchdog's rm.
    Stop();
    if (!impl_->folder.empty()) {
        std::error_code ec;
        fs::remove_all(impl_->folder, ec);
    }
}

bool PostgresServer::CanRestart() const { return true; }
// True from a successful Start until Stop or an exit seen during startup.
bool PostgresServer::Running() const { return impl_->pid > 0; }

// initdb makes kelpie the superuser and trusts everyone; --no-sync skips flushing, since the data
// is thrown away.
bool PostgresServer::Impl::Initialise(std::string& problem) {
    const std::string log = folder + "/initdb.log";
    std::vector<std::string> argv = {bin + "/initdb", "-D", folder + "/data", "-U", "kelpie", "--auth=trust",
                                     "--no-sync", "--encoding=UTF8", "--locale=C"};
    const std::string passwordFile = folder + "/password";
    if (!password.empty()) {
        // The file is handed to the server's user because initdb, running as that user, reads it,
        // and it is removed again once initdb is done.
        std::ofstream(passwordFile) << password << "\n";
        if (switchUser && chown(passwordFile.c_str(), uid, gid) != 0) {
            problem = "cannot hand " + passwordFile + " to user " + std::to_string(uid);
            return false;
        }
        argv.push_back("--pwfile=" + passwordFile);
    }
    const pid_t child = Spawn(argv, log);
    int status = 0;
    // When Spawn fails, status stays 0, which reads as a normal exit with code 0, so the message
    // falls through to the log tail; code 126 means the child never got to run initdb.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotPrepare)
            problem = "cannot run initdb as user " + std::to_string(switchUser ? uid : geteuid()) + " in " + folder;
        else
            problem = "initdb failed: " + LogTail(log);
        return false;
    }
    if (!password.empty()) {
        fs::remove(passwordFile);
        // Over TCP the superuser gives its password; other roles are trusted,
        // as the tests' own roles have none.
        std::ofstream hba(folder + "/data/pg_hba.conf", std::ios::trunc);
        // PostgreSQL takes the first matching line, so the kelpie line must come before the
        // catch-all trust line or kelpie would get in over TCP without its password; socket
        // connections stay trusted for every role.
        hba << "local all all trust\n"
               "host all kelpie 127.0.0.1/32 scram-sha-256\n"
               "host all all 127.0.0.1/32 trust\n";
        if (!hba) {
            problem = "cannot write pg_hba.conf in " + folder;
            return false;
        }
    }
    return true;
}

bool PostgresServer::Start() {
    Impl& d = *impl_;
    // Returns at once when the programs are missing or no folder was made; a server already
    // running counts as started.
    if (!missing_.empty() || d.folder.empty()) return false;
    if (d.pid > 0) return true;
    const std::string log = d.folder + "/server.log";
    std::vector<std::string> argv = {d.bin + "/postgres", "-D", d.folder + "/data", "-k", d.folder,
                                     "-c", "max_connections=60"};
    // An empty listen_addresses turns TCP off, so without a TCP port the server is reachable only
    // through its socket in the folder named by -k.
    if (d.tcpPort > 0)
        argv.insert(argv.end(), {"-p", std::to_string(d.tcpPort), "-c", "listen_addresses=127.0.0.1"});
    else
        argv.insert(argv.end(), {"-p", std::to_string(kPort), "-c", "listen_addresses="});
    // Without durable, fsync and synchronous commits are turned off, trading crash safety for
    // speed.
    if (!d.options.durable) argv.insert(argv.end(), {"-c", "fsync=off", "-c", "synchronous_commit=off"});
    d.pid = d.Spawn(argv, log);
    if (d.pid < 0) {
        problem_ = "cannot start postgres";
        return false;
    }
    // The watchdog is armed before the wait so that this process ending during the wait still
    // takes the server down.
    d.Watch();
    const std::string url = Url("postgres");
    const auto end = Clock::now() + kStartLimit;
    for (;;) {
        int status = 0;
        // A server that exits while starting is reaped here, its watchdog released, and its log
        // quoted; PQping OK means it accepts connections.
        if (waitpid(d.pid, &status, WNOHANG) == d.pid) {
            d.pid = -1;
            d.Unwatch();
            problem_ = "postgres stopped while starting: " + d.LogTail(log);
            return false;
        }
        if (PQping(url.c_str()) == PQPING_OK) break;
        if (Clock::now() >= end) {
            problem_ = "postgres did not accept connections within a minute: " + d.LogTail(log);
            // Stop kills the unresponsive server and releases its watchdog before the failure is
            // reported.
            Stop();
            return false;
        }
        std::this_thread::sleep_for(kPollEvery);
    }
    // Clears any message a previous failed start left behind.
    problem_.clear();
    return true;
}

// The rm arguments and an empty environment are built before fork, since after it only plain
// system calls are used.
void PostgresServer::Impl::Watch() {
    const std::string rm = "/bin/rm";
    char* removeArgv[] = {const_cast<char*>(rm.c_str()), const_cast<char*>("-rf"), const_cast<char*>(folder.c_str()),
                          nullptr};
    char* noEnv[] = {nullptr};
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    // The server's pid is copied so the child has it without reading this object after fork.
    const pid_t server = pid;
    const pid_t child = fork();
    if (child == 0) {
        // Only plain system calls from here: the test process may have threads.
        // Nothing of the test's kept open: its output pipes would wait for this.
        const int nowhere = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) dup2(nowhere, fd);
        // Closing the child's copy of the write end matters: otherwise the pipe never reports end
        // of file when this process dies. The pipe is close-on-exec, so programs that Spawn starts
        // never hold the write end either.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != fds[0]) close(fd);
        char byte;
        ssize_t n;
        while ((n = read(fds[0], &byte, 1)) < 0 && errno == EINTR) {
        }
        // One byte means Unwatch released it; end of file or an error means every write end is
        // gone, i.e. this process ended.
        if (n == 1) _exit(0);  // stopped as it should be
        // The test process is gone: an immediate shutdown, then the folder.
        kill(server, SIGQUIT);
        // Waits at most 500 × 20 ms, 10 seconds, for the server to vanish before the folder is
        // deleted.
        for (int k = 0; k < 500 && kill(server, 0) == 0; ++k) {
            const timespec pause{0, 20 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        execve(removeArgv[0], removeArgv, noEnv);
        _exit(1);
    }
    close(fds[0]);
    // When fork fails no watchdog exists, and both pipe ends are closed so none leaks.
    if (child < 0) {
        close(fds[1]);
        return;
    }
    watchdog = fds[1];
    watchdogPid = child;
}

// Sends the release byte, then closes and reaps the watchdog so it leaves no zombie; with no
// watchdog it does nothing.
void PostgresServer::Impl::Unwatch() {
    if (watchdog < 0) return;
    const char stopped = 1;
    while (write(watchdog, &stopped, 1) < 0 && errno == EINTR) {
    }
    close(watchdog);
    watchdog = -1;
    int status = 0;
    waitpid(watchdogPid, &status, 0);
    watchdogPid = -1;
}

// SIGINT is PostgreSQL's fast shutdown; if the server has not exited within the limit it is killed
// and reaped. Returns false only in that case; with no server running it returns true at once.
bool PostgresServer::Stop() {
    Impl& d = *impl_;
    if (d.pid <= 0) return true;
    int status = 0;
    kill(d.pid, SIGINT);  // fast shutdown
    bool clean = Exited(d.pid, &status, kStopLimit);
    if (!clean) {
        kill(d.pid, SIGKILL);
        waitpid(d.pid, &status, 0);
    }
    d.pid = -1;
    d.Unwatch();
    return clean;
}

std::string PostgresServer::Url(const std::string& database, const std::string& user) const {
    const Impl& d = *impl_;
    if (d.tcpPort > 0)
        return "postgresql://" + user + (user == "kelpie" ? ":" + d.password : "") + "@127.0.0.1:" +
               std::to_string(d.tcpPort) + "/" + database;
    return "postgresql:///" + database + "?host=" + d.folder + "&port=" + std::to_string(kPort) + "&user=" + user;
}

// The child drops to the server's user, enters the folder and sends its output to log before exec;
// 126 marks a failure in these steps, 127 a failed exec.
pid_t PostgresServer::Impl::Spawn(const std::vector<std::string>& argv, const std::string& log) {
    // Everything the child needs is made before fork: after it, in a process
    // that may have threads, only plain system calls are safe.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // LC_*, LANG and PG* variables from the caller are dropped and LC_ALL=C is added, so the
        // caller's settings do not reach initdb or postgres.
        if (!text.starts_with("LC_") && !text.starts_with("LANG=") && !text.starts_with("PG")) environment.push_back(text);
    }
    environment.push_back("LC_ALL=C");
    std::vector<char*> env;
    for (const std::string& text : environment) env.push_back(const_cast<char*>(text.c_str()));
    env.push_back(nullptr);

    const pid_t child = fork();
    if (child != 0) return child;
    // setgroups and setgid must come before setuid: once root is given up, groups can no longer be
    // changed.
    if (switchUser && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(kCannotPrepare);
    if (chdir(folder.c_str()) != 0) _exit(kCannotPrepare);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0) _exit(kCannotPrepare);
    const int in = open("/dev/null", O_RDONLY);
    // Stdin is tied to /dev/null so the child never reads this process's input.
    if (in >= 0) dup2(in, STDIN_FILENO);
    execve(args[0], args.data(), env.data());
    _exit(127);
}

// Keeps the last 2000 characters, marked with a leading "...", and names the file when it is empty
// or unreadable.
std::string PostgresServer::Impl::LogTail(const std::string& log) const {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() > 2000) text = "..." + text.substr(text.size() - 2000);
    return text.empty() ? "(no output in " + log + ")" : text;
}

}  // namespace testsupport
