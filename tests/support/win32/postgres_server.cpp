// On Windows the tests' server is the one the Linux side started (the suites
// run under Wine on the same machine), reached over TCP with the superuser's
// password as a station on another PC would reach the fleet's server.
#include "support/postgres_server.h"

#include <cstdlib>

namespace testsupport {

struct PostgresServer::Impl {
    std::string superuser;  // user:password
    std::string authority;  // host:port
};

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

PostgresServer::~PostgresServer() = default;

bool PostgresServer::CanRestart() const { return false; }

bool PostgresServer::Start() {
    problem_ = "the server runs on the Linux side; it cannot be started from here";
    return false;
}

bool PostgresServer::Stop() {
    problem_ = "the server runs on the Linux side; it cannot be stopped from here";
    return false;
}

bool PostgresServer::Running() const { return problem_.empty(); }

std::string PostgresServer::Url(const std::string& database, const std::string& user) const {
    // Only the superuser has a password; the tests' other roles are trusted.
    return "postgresql://" + (user == "kelpie" ? impl_->superuser : user) + "@" + impl_->authority + "/" + database;
}

}  // namespace testsupport
