/*
 * Runs a throwaway PostgreSQL server reachable only through a Unix socket in its own folder under
 * /tmp. The constructor finds initdb and postgres, makes the folder (handed to user nobody when
 * running as root), runs initdb, starts postgres and creates the database kelpie. Start and Stop
 * can take the server down and up again. Each start forks a watchdog that quits the server and
 * deletes the folder if this process ends without Stop, which releases it through a pipe. Execute
 * and Value each open a connection for one statement and close it again.
 */
#include "support/postgres_server.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
// The start limit bounds the PQping loop, the stop limit the wait after SIGINT; both poll at 20
// ms.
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

// A waitpid error other than EINTR counts as exited, as there is then no child left to wait for.
bool Exited(pid_t pid, int* status, Clock::duration limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
        const pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(kPollEvery);
    }
}

}  // namespace

// Every early return leaves a message in problem_; missing_ is set only when the programs are
// absent, which makes Start refuse later.
PostgresServer::PostgresServer(Options options) : options_(options) {
    bin_ = FindServerBinaries();
    if (bin_.empty()) {
        missing_ = "the PostgreSQL server binaries (initdb, postgres) are not installed";
        problem_ = missing_;
        return;
    }
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        switchUser_ = true;
        // 65534 is taken when the system has no entry for nobody.
        uid_ = nobody ? nobody->pw_uid : 65534;
        gid_ = nobody ? nobody->pw_gid : 65534;
    }
    // Under /tmp: a build folder may be closed to the server's user.
    std::string pattern = "/tmp/kelpie-pg-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        problem_ = "cannot make a folder in /tmp";
        return;
    }
    folder_ = pattern;
    // The server's user must own the folder, since initdb and postgres write there after dropping
    // root.
    if (switchUser_ && chown(folder_.c_str(), uid_, gid_) != 0) {
        problem_ = "cannot hand " + folder_ + " to user " + std::to_string(uid_);
        return;
    }
    // Initialise must come first, as Start runs postgres on the data folder initdb makes.
    if (!Initialise() || !Start()) return;
    if (const std::string error = Execute("CREATE DATABASE kelpie", "postgres"); !error.empty())
        problem_ = "cannot create the database kelpie: " + error;
}

PostgresServer::~PostgresServer() {
    // Stop releases the watchdog first, so the folder is removed here and not by the watchdog's
    // rm.
    Stop();
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
}

// initdb makes kelpie the superuser with trust authentication; when Spawn fails, status stays 0
// and the message comes from the log tail, while exit code 126 means the child could not switch
// user, enter the folder or open the log.
bool PostgresServer::Initialise() {
    const std::string log = folder_ + "/initdb.log";
    const pid_t pid = Spawn({bin_ + "/initdb", "-D", folder_ + "/data", "-U", "kelpie", "--auth=trust", "--no-sync",
                             "--encoding=UTF8", "--locale=C"},
                            log);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotPrepare)
            problem_ = "cannot run initdb as user " + std::to_string(switchUser_ ? uid_ : geteuid()) + " in " + folder_;
        else
            problem_ = "initdb failed: " + LogTail(log);
        return false;
    }
    return true;
}

bool PostgresServer::Start() {
    // Refuses when the programs are missing or no folder exists; a running server counts as
    // started.
    if (!missing_.empty() || folder_.empty()) return false;
    if (pid_ > 0) return true;
    const std::string log = folder_ + "/server.log";
    // An empty listen_addresses turns TCP off, so clients come in only through the socket in the
    // folder named by -k, on kPort.
    std::vector<std::string> argv = {bin_ + "/postgres", "-D", folder_ + "/data", "-k", folder_,
                                     "-p", std::to_string(kPort), "-c", "listen_addresses=",
                                     "-c", "max_connections=60"};
    // Without durable, fsync and synchronous commits are off: faster, but data would not survive a
    // crash.
    if (!options_.durable) argv.insert(argv.end(), {"-c", "fsync=off", "-c", "synchronous_commit=off"});
    pid_ = Spawn(argv, log);
    if (pid_ < 0) {
        problem_ = "cannot start postgres";
        return false;
    }
    // The watchdog is armed before the wait, so this process ending mid-start still takes the
    // server down.
    Watch();
    const std::string url = Url("postgres");
    const auto end = Clock::now() + kStartLimit;
    for (;;) {
        int status = 0;
        // A server that exits during startup is reaped here, its watchdog released and its log
        // quoted.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            Unwatch();
            problem_ = "postgres stopped while starting: " + LogTail(log);
            return false;
        }
        if (PQping(url.c_str()) == PQPING_OK) break;
        if (Clock::now() >= end) {
            problem_ = "postgres did not accept connections within a minute: " + LogTail(log);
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

// The rm arguments and empty environment are built before fork; the child uses only plain system
// calls and the copied server pid.
void PostgresServer::Watch() {
    const std::string rm = "/bin/rm";
    char* removeArgv[] = {const_cast<char*>(rm.c_str()), const_cast<char*>("-rf"), const_cast<char*>(folder_.c_str()),
                          nullptr};
    char* noEnv[] = {nullptr};
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    const pid_t server = pid_;
    const pid_t pid = fork();
    if (pid == 0) {
        // Only plain system calls from here: the test process may have threads.
        // Nothing of the test's kept open: its output pipes would wait for this.
        const int nowhere = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) dup2(nowhere, fd);
        // Closing every other descriptor includes the child's copy of the write end; without that
        // the pipe would never report end of file when this process dies. The pipe is
        // close-on-exec, so spawned programs never hold it either.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != fds[0]) close(fd);
        char byte;
        ssize_t n;
        while ((n = read(fds[0], &byte, 1)) < 0 && errno == EINTR) {
        }
        // End of file or an error instead of the byte means this process ended without Stop.
        if (n == 1) _exit(0);  // stopped as it should be
        // The test process is gone: an immediate shutdown, then the folder.
        kill(server, SIGQUIT);
        // Waits at most 500 × 20 ms, 10 seconds, for the server to vanish before removing the
        // folder.
        for (int k = 0; k < 500 && kill(server, 0) == 0; ++k) {
            const timespec pause{0, 20 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        execve(removeArgv[0], removeArgv, noEnv);
        _exit(1);
    }
    close(fds[0]);
    // When fork fails both pipe ends are closed and no watchdog is recorded.
    if (pid < 0) {
        close(fds[1]);
        return;
    }
    watchdog_ = fds[1];
    watchdogPid_ = pid;
}

// Sends the release byte, closes the pipe and reaps the watchdog so it leaves no zombie.
void PostgresServer::Unwatch() {
    if (watchdog_ < 0) return;
    const char stopped = 1;
    while (write(watchdog_, &stopped, 1) < 0 && errno == EINTR) {
    }
    close(watchdog_);
    watchdog_ = -1;
    int status = 0;
    waitpid(watchdogPid_, &status, 0);
    watchdogPid_ = -1;
}

// SIGINT asks PostgreSQL for a fast shutdown; after the limit the server is killed and reaped, and
// only then is false returned. With no server running it returns true.
bool PostgresServer::Stop() {
    if (pid_ <= 0) return true;
    int status = 0;
    kill(pid_, SIGINT);  // fast shutdown
    bool clean = Exited(pid_, &status, kStopLimit);
    if (!clean) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    Unwatch();
    return clean;
}

std::string PostgresServer::Url(const std::string& database, const std::string& user) const {
    return "postgresql:///" + database + "?host=" + folder_ + "&port=" + std::to_string(kPort) + "&user=" + user;
}

// Returns an empty string on success, or the connection or statement error; the connection is
// closed on every path.
std::string PostgresServer::Execute(const std::string& sql, const std::string& database) const {
    PGconn* connection = PQconnectdb(Url(database).c_str());
    std::string error;
    if (PQstatus(connection) != CONNECTION_OK) {
        error = PQerrorMessage(connection);
    } else {
        PGresult* result = PQexec(connection, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) error = PQresultErrorMessage(result);
        PQclear(result);
    }
    PQfinish(connection);
    return error;
}

// Returns the first field of the first row, an empty string when there are no rows, or an error
// message in the same string, so callers cannot tell an error text from a value.
std::string PostgresServer::Value(const std::string& sql, const std::string& database) const {
    PGconn* connection = PQconnectdb(Url(database).c_str());
    std::string value;
    if (PQstatus(connection) != CONNECTION_OK) {
        value = PQerrorMessage(connection);
    } else {
        PGresult* result = PQexec(connection, sql.c_str());
        if (PQresultStatus(result) != PGRES_TUPLES_OK) value = PQresultErrorMessage(result);
        else if (PQntuples(result) > 0 && PQnfields(result) > 0) value = PQgetvalue(result, 0, 0);
        PQclear(result);
    }
    PQfinish(connection);
    return value;
}

// Builds arguments and environment before fork; the child drops to the server's user, enters the
// folder, appends output to log and execs, exiting 126 when preparation fails and 127 when exec
// fails.
pid_t PostgresServer::Spawn(const std::vector<std::string>& argv, const std::string& log) {
    // Everything the child needs is made before fork: after it, in a process
    // that may have threads, only plain system calls are safe.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // LC_*, LANG and PG* variables are dropped and LC_ALL=C added, keeping the caller's
        // settings away from initdb and postgres.
        if (!text.starts_with("LC_") && !text.starts_with("LANG=") && !text.starts_with("PG")) environment.push_back(text);
    }
    environment.push_back("LC_ALL=C");
    std::vector<char*> env;
    for (const std::string& text : environment) env.push_back(const_cast<char*>(text.c_str()));
    env.push_back(nullptr);

    const pid_t pid = fork();
    if (pid != 0) return pid;
    // setgroups and setgid must precede setuid, since after giving up root they would fail.
    if (switchUser_ && (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0)) _exit(kCannotPrepare);
    if (chdir(folder_.c_str()) != 0) _exit(kCannotPrepare);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0) _exit(kCannotPrepare);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, STDIN_FILENO);
    execve(args[0], args.data(), env.data());
    _exit(127);
}

std::string PostgresServer::LogTail(const std::string& log) const {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps the last 2000 characters after a "..." marker, and names the file when it is empty or
    // unreadable.
    if (text.size() > 2000) text = "..." + text.substr(text.size() - 2000);
    return text.empty() ? "(no output in " + log + ")" : text;
}

}  // namespace testsupport
