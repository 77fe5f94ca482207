// On Windows the tests' server is the one the Linux side started (the suites
// run under Wine on the same machine), reached over TCP with the superuser's
// password as a station on another PC would reach the fleet's server. It is
// stopped and started by asking its keeper (tests/support/posix/postgres_keeper.cpp).
#include "support/postgres_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>

namespace testsupport {

struct PostgresServer::Impl {
    std::string superuser;  // user:password
    std::string authority;  // host:port
    int controlPort = 0;    // where the Linux side takes "stop" and "start"; 0: nowhere
    bool running = true;

    // Sends one command to the Linux side; empty when it was done, else why not.
    std::string Command(const std::string& command) const;
};

std::string PostgresServer::Impl::Command(const std::string& command) const {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return "no Winsock";
    std::string reply;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(u_short(controlPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s != INVALID_SOCKET && connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string line = command + "\n";
        send(s, line.data(), int(line.size()), 0);
        char buffer[512];
        for (int n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, size_t(n));
    } else {
        reply = "cannot reach the server's keeper on port " + std::to_string(controlPort) + "\n";
    }
    if (s != INVALID_SOCKET) closesocket(s);
    WSACleanup();
    if (!reply.empty() && reply.back() == '\n') reply.pop_back();
    return reply == "ok" ? "" : reply;
}

PostgresServer::PostgresServer(Options) : impl_(std::make_unique<Impl>()) {
    const char* given = std::getenv("KELPIE_TEST_POSTGRES_URL");
    const std::string url = given ? given : "";
    const size_t scheme = url.find("://");
    const size_t path = scheme == std::string::npos ? std::string::npos : url.find('/', scheme + 3);
    const std::string authority = path == std::string::npos ? "" : url.substr(scheme + 3, path - scheme - 3);
    const size_t at = authority.rfind('@');
    if (at == std::string::npos) {
        missing_ = "no PostgreSQL server given (KELPIE_TEST_POSTGRES_URL, a superuser's postgresql://user:password@host:port/db)";
        problem_ = missing_;
        return;
    }
    impl_->superuser = authority.substr(0, at);
    impl_->authority = authority.substr(at + 1);
    if (const char* control = std::getenv("KELPIE_TEST_POSTGRES_CONTROL")) impl_->controlPort = std::atoi(control);
    // The notices of the clearing below ("does not exist, skipping") are no news.
    _putenv_s("PGOPTIONS", "-c client_min_messages=warning");
    // Every test starts from what a fresh cluster would hold.
    for (const char* sql : {"DROP DATABASE IF EXISTS kelpie WITH (FORCE)", "DROP DATABASE IF EXISTS empty WITH (FORCE)",
                            "DROP ROLE IF EXISTS reader", "CREATE DATABASE kelpie"}) {
        if (const std::string error = Execute(sql, "postgres"); !error.empty()) {
            problem_ = std::string(sql) + ": " + error;
            return;
        }
    }
}

PostgresServer::~PostgresServer() {
    // The next test expects a running server, whatever became of this one.
    if (!impl_->running && CanRestart()) impl_->Command("start");
}

bool PostgresServer::CanRestart() const { return impl_->controlPort > 0; }

bool PostgresServer::Start() {
    problem_ = CanRestart() ? impl_->Command("start") : "no keeper of the server given (KELPIE_TEST_POSTGRES_CONTROL)";
    impl_->running = problem_.empty();
    return impl_->running;
}

bool PostgresServer::Stop() {
    problem_ = CanRestart() ? impl_->Command("stop") : "no keeper of the server given (KELPIE_TEST_POSTGRES_CONTROL)";
    if (problem_.empty()) impl_->running = false;
    return problem_.empty();
}

bool PostgresServer::Running() const { return impl_->running; }

std::string PostgresServer::Url(const std::string& database, const std::string& user) const {
    // Only the superuser has a password; the tests' other roles are trusted.
    return "postgresql://" + (user == "kelpie" ? impl_->superuser : user) + "@" + impl_->authority + "/" + database;
}

}  // namespace testsupport
