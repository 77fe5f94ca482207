// Small pieces every PostgreSQL call shares: a result freed when it goes,
// parameters passed as text, and the status a failure stands for.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/store.h"

namespace records::postgres {

class Result {
public:
    explicit Result(PGresult* result = nullptr) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    Result& operator=(Result&& other) noexcept {
        if (this != &other) {
            PQclear(result_);
            result_ = other.result_;
            other.result_ = nullptr;
        }
        return *this;
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    PGresult* get() const { return result_; }
    bool ok() const {
        const ExecStatusType status = PQresultStatus(result_);
        return result_ && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
    }
    int Rows() const { return result_ ? PQntuples(result_) : 0; }
    bool IsNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
    std::string Text(int row, int column) const {
        return std::string(PQgetvalue(result_, row, column), size_t(PQgetlength(result_, row, column)));
    }
    int64_t Int(int row, int column) const;
    // The five-character SQLSTATE, empty when there is none.
    std::string State() const;

private:
    PGresult* result_;
};

// Parameters of one statement, as text (the server converts them); a missing
// optional is NULL.
class Params {
public:
    Params& Text(const std::string& value) { values_.emplace_back(value); return *this; }
    Params& Int(int64_t value) { values_.emplace_back(std::to_string(value)); return *this; }
    Params& Unsigned(uint64_t value) { values_.emplace_back(std::to_string(value)); return *this; }
    template <typename T>
    Params& Maybe(const std::optional<T>& value) {
        if (value) values_.emplace_back(std::to_string(*value));
        else values_.emplace_back(std::nullopt);
        return *this;
    }
    int Count() const { return int(values_.size()); }
    // Pointers into this object, valid while it lives unchanged.
    std::vector<const char*> Pointers() const;

private:
    std::vector<std::optional<std::string>> values_;
};

Result Exec(PGconn* connection, const std::string& sql, const Params& params = {});
Result ExecPrepared(PGconn* connection, const char* name, const Params& params);

// libpq's sentence up to its first line break.
std::string FirstLine(const char* text);

// What a failed statement means for the caller. `writing`: permission
// refused means the store is read-only rather than broken.
Status StatusOf(PGconn* connection, const Result& result, bool writing);

// "<name>: <doing>: <the server's or libpq's first line>", with its status.
Outcome Failure(PGconn* connection, const Result& result, const std::string& name, const std::string& doing,
                bool writing);

}  // namespace records::postgres
