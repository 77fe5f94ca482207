// A PostgreSQL server of a test's own: Debian's server binaries, a cluster
// made with initdb in a fresh folder under /tmp, reached only through a Unix
// socket in that folder, trusting every local user. It runs as `nobody` when
// the tests run as root (the server refuses root), and as the caller
// otherwise. It never touches a cluster of the system. Stopped and removed
// when the object goes; should the test process be killed first (a test
// timeout), a watchdog process stops the server and removes the folder.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class PostgresServer {
public:
    struct Options {
        // Off, a commit does not wait for the disk: the tests do not measure
        // it, and the machine is shared. The benchmark turns it on.
        bool durable = false;
    };

    PostgresServer() : PostgresServer(Options{}) {}
    explicit PostgresServer(Options options);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // The server binaries are not installed here: a reason to skip.
    const std::string& Missing() const { return missing_; }
    // What went wrong making or starting the server; empty when it runs.
    const std::string& Problem() const { return problem_; }

    // Starts the server on the same folder again after Stop(). True once it
    // accepts connections.
    bool Start();
    // A fast shutdown: clients are disconnected, the socket goes away.
    bool Stop();
    bool Running() const { return pid_ > 0; }

    // postgresql:///DATABASE?host=<folder>&port=N&user=USER. The superuser
    // is "kelpie", and a database "kelpie" is there from the start.
    std::string Url(const std::string& database = "kelpie", const std::string& user = "kelpie") const;
    // Runs SQL as the superuser; the server's error, or empty.
    std::string Execute(const std::string& sql, const std::string& database = "kelpie") const;
    // The first column of the first row of a query, or the error.
    std::string Value(const std::string& sql, const std::string& database = "kelpie") const;

    static constexpr int kPort = 5432;

private:
    bool Initialise();
    // Runs `argv` as the server's user with its output appended to `log`;
    // returns the child's id, or -1.
    pid_t Spawn(const std::vector<std::string>& argv, const std::string& log);
    // A process that waits for this one to end without Stop() and then
    // stops the server and removes the folder.
    void Watch();
    void Unwatch();
    std::string LogTail(const std::string& log) const;

    Options options_;
    std::string bin_;     // the folder of initdb and postgres
    std::string folder_;  // socket, log files and data/
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool switchUser_ = false;
    pid_t pid_ = -1;
    int watchdog_ = -1;  // the writing end of the watchdog's pipe
    pid_t watchdogPid_ = -1;
    std::string missing_;
    std::string problem_;
};

}  // namespace testsupport
