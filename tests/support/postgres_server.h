// A PostgreSQL server of a test's own.
//
// On Linux: Debian's server binaries, a cluster made with initdb in a fresh
// folder under /tmp. By default it is reached only through a Unix socket in
// that folder, trusting every local user; with `tcp` it listens on 127.0.0.1
// at a free port too, and the superuser logs in with a password, as a
// station on another machine would (Wine's programs reach it so). It runs as
// `nobody` when the tests run as root (the server refuses root), and as the
// caller otherwise. It never touches a cluster of the system. Stopped and
// removed when the object goes; should the test process be killed first (a
// test timeout), a watchdog process stops the server and removes the folder.
//
// On Windows (the suites run under Wine): the server the Linux side started,
// named by KELPIE_TEST_POSTGRES_URL (its superuser's postgresql:// URL), and
// stopped and started through the control port of its keeper named by
// KELPIE_TEST_POSTGRES_CONTROL. Each object starts from empty databases.
#pragma once

#include <memory>
#include <string>

namespace testsupport {

class PostgresServer {
public:
    struct Options {
        // Off, a commit does not wait for the disk: the tests do not measure
        // it, and the machine is shared. The benchmark turns it on.
        bool durable = false;
        // Listen on 127.0.0.1 as well, with a password for the superuser.
        bool tcp = false;
    };

    PostgresServer() : PostgresServer(Options{}) {}
    explicit PostgresServer(Options options);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // No server here (binaries not installed, none given): a reason to skip.
    const std::string& Missing() const { return missing_; }
    // What went wrong making or starting the server; empty when it runs.
    const std::string& Problem() const { return problem_; }

    // Whether this process can stop and start the server.
    bool CanRestart() const;
    // Starts the server on the same folder again after Stop(). True once it
    // accepts connections.
    bool Start();
    // A fast shutdown: clients are disconnected, the socket goes away.
    bool Stop();
    bool Running() const;

    // A URL of the database for the user. The superuser is "kelpie", and a
    // database "kelpie" is there from the start. Over the Unix socket:
    // postgresql:///DATABASE?host=<folder>&port=N&user=USER; over TCP:
    // postgresql://USER[:password]@127.0.0.1:PORT/DATABASE (only the
    // superuser has a password; other roles are trusted).
    std::string Url(const std::string& database = "kelpie", const std::string& user = "kelpie") const;
    // Runs SQL as the superuser; the server's error, or empty.
    std::string Execute(const std::string& sql, const std::string& database = "kelpie") const;
    // The first column of the first row of a query, or the error.
    std::string Value(const std::string& sql, const std::string& database = "kelpie") const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string missing_;
    std::string problem_;
};

}  // namespace testsupport
