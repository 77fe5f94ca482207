#include "records/postgres_connect.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "records/postgres_result.h"

namespace records::postgres {
namespace {

// Server notices (a table already there, and the like) are not for the
// people at the station.
void IgnoreNotice(void*, const char*) {}

}  // namespace

Outcome Connect(const ConnectParams& params, const std::string& name, PGconn*& connection) {
    connection = nullptr;
    std::vector<const char*> keywords, values;
    for (size_t k = 0; k < params.keywords.size(); ++k) {
        keywords.push_back(params.keywords[k].c_str());
        values.push_back(params.values[k].c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    PGconn* attempt = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (!attempt) return {Status::Failed, name + ": cannot connect: out of memory"};
    if (PQstatus(attempt) == CONNECTION_OK) {
        PQsetNoticeProcessor(attempt, IgnoreNotice, nullptr);
        connection = attempt;
        return {};
    }
    const std::string why = FirstLine(PQerrorMessage(attempt));
    PQfinish(attempt);
    const auto waited = std::chrono::steady_clock::now() - start;

    // libpq tells no reason apart by code, so the reason is asked for: a
    // ping answers at once whether any server listens there. An attempt
    // that took the whole timeout is not repeated: that server is not
    // answering (libpq waits at least two seconds).
    Status status = Status::Failed;
    const int timeout = params.timeoutSeconds > 0 ? std::max(params.timeoutSeconds, 2) : 0;
    if (timeout > 0 && waited >= std::chrono::seconds(timeout) - std::chrono::milliseconds(250)) {
        status = Status::Unreachable;
    } else {
        switch (PQpingParams(keywords.data(), values.data(), 1)) {
            case PQPING_OK: status = Status::Failed; break;
            case PQPING_REJECT:
            case PQPING_NO_RESPONSE: status = Status::Unreachable; break;
            case PQPING_NO_ATTEMPT: status = Status::BadTarget; break;
        }
    }
    return {status, name + ": cannot connect: " + why};
}

}  // namespace records::postgres
